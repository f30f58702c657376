// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LINKADDRESS_H
#define LINKADDRESS_H

#include <QString>

// What a port name leads to: a serial device, or a serial server on the network, named
// "tcp://HOST:PORT" (the bytes as they are) or "rfc2217://HOST:PORT" (telnet with the COM-port
// control option). A name without either prefix is a serial device, whatever it looks like.
struct LinkAddress
{
    enum Kind { Serial, Tcp, Rfc2217 };

    Kind kind = Serial;
    QString host;
    quint16 port = 0;
    // False for a network name whose host or port is missing or wrong.
    bool valid = true;

    bool isNetwork() const { return kind != Serial; }

    static LinkAddress parse(const QString &name);
    static bool isNetwork(const QString &name);
};

#endif // LINKADDRESS_H

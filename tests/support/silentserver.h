// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SILENTSERVER_H
#define SILENTSERVER_H

#include <QString>
#include <QtGlobal>

// A TCP port on 127.0.0.1 that never answers a new connection: its listen queue is held full by
// a connection of its own, so the kernel drops further handshakes and a client waits in vain.
class SilentServer
{
public:
    SilentServer();
    ~SilentServer();

    bool isValid() const { return listener >= 0 && filler >= 0; }
    quint16 port() const { return tcpPort; }

private:
    int listener = -1;
    int filler = -1;
    quint16 tcpPort = 0;
};

// A port on 127.0.0.1 that nothing listens on at the moment of the call.
quint16 freeTcpPort();

// An address whose opening fails the given way: "refused" (nothing listens), "unknown" (the name
// does not resolve), "silent" (the server never answers; `silent` must be valid), anything else
// a tcp address without a port number.
QString failingTcpAddress(const QString &situation, const SilentServer &silent);

#endif // SILENTSERVER_H

// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SER2NETSERVER_H
#define SER2NETSERVER_H

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include "tests/support/virtualserialline.h"

// A serial server as an operator runs one: ser2net on 127.0.0.1, serving one end of a socat
// pseudo-terminal pair on a free TCP port, raw or with the telnet COM-port control option
// (RFC 2217). The device (the simulator, or the test through write()) is on the line's test end.
class Ser2NetServer
{
public:
    enum Protocol { Raw, Rfc2217 };

    // `settings` are the line settings the server gives its serial device, as ser2net writes them.
    explicit Ser2NetServer(Protocol protocol = Raw, const QString &settings = QStringLiteral("115200n82"));
    ~Ser2NetServer();

    // The line and the server; false with a reason in error() when either cannot start. With
    // openTestEnd false, another program plays the device on line().testPath().
    bool start(bool openTestEnd = true);
    // The server goes away, as a restarted or crashed service does; the line stays.
    void stopServer();
    // The server again, on the same TCP port.
    bool startServer();

    // The server has its serial device open, which it does only while a client is connected:
    // bytes the device sends before that do not reach the client.
    bool deviceOpen() const;

    // The port name the programs take: tcp://127.0.0.1:N or rfc2217://127.0.0.1:N.
    QString url() const;
    quint16 port() const { return tcpPort; }
    VirtualSerialLine &line() { return serialLine; }
    QString error() const { return failure; }

private:
    bool listening() const;

    Protocol protocol = Raw;
    QString lineSettings;
    VirtualSerialLine serialLine;
    QTemporaryDir dir;
    QProcess server;
    quint16 tcpPort = 0;
    QString failure;
};

#endif // SER2NETSERVER_H

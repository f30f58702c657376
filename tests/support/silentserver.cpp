// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/silentserver.h"

#include <QHostAddress>
#include <QTcpServer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Opens a listener and fills its queue with a connection of its own, which stays unaccepted for as
// long as the object lives. A step that fails leaves its descriptor at -1, which isValid() and the
// destructor go by.
SilentServer::SilentServer()
{
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0)
        return;
    // The port is left 0, so the kernel picks one; getsockname() writes it back into address,
    // which the filler then connects to.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // A backlog of 0 lets one connection complete; the filler takes it and is never accepted.
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), size) != 0 || ::listen(listener, 0) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size) != 0) {
        ::close(listener);
        listener = -1;
        return;
    }
    tcpPort = ntohs(address.sin_port);
    filler = ::socket(AF_INET, SOCK_STREAM, 0);
    if (filler >= 0 && ::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(filler);
        filler = -1;
    }
}

SilentServer::~SilentServer()
{
    if (filler >= 0)
        ::close(filler);
    if (listener >= 0)
        ::close(listener);
}

// The probe closes on return, so the port is free again but not reserved. Returns 0 if no port
// could be bound.
quint16 freeTcpPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

QString failingTcpAddress(const QString &situation, const SilentServer &silent)
{
    if (situation == QLatin1String("refused"))
        return QStringLiteral("tcp://127.0.0.1:%1").arg(freeTcpPort());
    if (situation == QLatin1String("unknown"))
        return QStringLiteral("tcp://no-such-host.invalid:2000"); // .invalid never resolves (RFC 2606)
    // Works only while `silent` lives, since its destructor closes the listener and clients would
    // then be refused.
    if (situation == QLatin1String("silent"))
        return QStringLiteral("tcp://127.0.0.1:%1").arg(silent.port());
    return QStringLiteral("tcp://127.0.0.1");
}

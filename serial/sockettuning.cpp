// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/sockettuning.h"

#include <QTcpSocket>
#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

void SocketTuning::keepAlive(QTcpSocket *socket, int idleS, int intervalS, int probes)
{
    socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
#ifdef Q_OS_LINUX
    const int fd = int(socket->socketDescriptor());
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idleS, sizeof idleS);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &intervalS, sizeof intervalS);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
#else
    Q_UNUSED(idleS)
    Q_UNUSED(intervalS)
    Q_UNUSED(probes)
#endif
}

void SocketTuning::delayAcknowledgements(QTcpSocket *socket)
{
#ifdef Q_OS_LINUX
    // A server sends a serial line's bytes in many small segments, and each read would answer
    // them with an acknowledgement at once (see docs/performance.md).
    const int off = 0;
    ::setsockopt(int(socket->socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &off, sizeof off);
#else
    Q_UNUSED(socket)
#endif
}

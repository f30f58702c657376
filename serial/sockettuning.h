// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SOCKETTUNING_H
#define SOCKETTUNING_H

class QTcpSocket;

// What a network link asks of the system's TCP beyond Qt's options; on systems other than Linux
// only what Qt offers.
class SocketTuning
{
public:
    // Probes after `idleS` seconds without traffic, every `intervalS` seconds; the link is lost
    // after `probes` unanswered ones.
    static void keepAlive(QTcpSocket *socket, int idleS, int intervalS, int probes);
    // Delayed acknowledgements for a stream that only comes in; to be asked for after every read,
    // as the system forgets it.
    static void delayAcknowledgements(QTcpSocket *socket);
};

#endif // SOCKETTUNING_H

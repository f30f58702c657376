// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/devsim/devicestreamer.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpSocket>

#include <cmath>
#include <cstdio>

namespace {

// Sends generated messages or a replayed file at a set pace, driven by one timer. open() prepares
// the source and the output, start() or the first client starts the clock, and each tick has
// produce() work out what is due from the elapsed time and the running totals, so a late tick
// makes up for the time missed. send() passes bytes straight to write(), or queues them for
// drainEvenly() when an even pace is asked for. finish() lets that queue empty first; finishNow()
// stops the timer, flushes the port and the clients and emits finished().
constexpr int tickMs = 5;
// A real device does not wait for a listener: what the line cannot take while nobody reads is lost.
constexpr qint64 maxBacklog = 4096;

} // namespace

// Chunk sizes come from a generator of their own, so random chunking does not shift the random
// draws of the model or the faults.
DeviceStreamer::DeviceStreamer(const SimOptions &o, QObject *parent)
    : QObject(parent)
    , options(o)
    , model(o.device, o.objects, o.seed)
    , faults(o.device, FaultInjector::Shares{o.badCrc, o.badEnd, o.stray, o.loseByte, o.fakeFrames}, o.seed)
    , chunkRandom(o.seed ^ 0xC4C4u)
{
    // An even stream is written at the pace of its pieces, or each millisecond at most.
    timer.setInterval(o.evenBytes > 0 ? qMax(1, int(1000.0 * o.evenBytes / o.lineByteRate())) : tickMs);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &DeviceStreamer::tick);
}

bool DeviceStreamer::open(QString *error)
{
    // The replay source is loaded before the output is opened, so an unreadable file is reported
    // before a port is taken or a client can connect. A capture is kept as timed chunks; another
    // file is read whole and paced by byteRate.
    if (!options.replay.isEmpty() && CaptureReader::isCapture(options.replay)) {
        if (!loadCapture(error))
            return false;
    } else if (!options.replay.isEmpty()) {
        QFile replayFile(options.replay);
        if (!replayFile.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1: %2").arg(options.replay, replayFile.errorString());
            return false;
        }
        replayBytes = replayFile.readAll();
    }

    if (options.listenPort != 0) {
        const QHostAddress host =
                options.listenHost.isEmpty() ? QHostAddress(QHostAddress::Any) : QHostAddress(options.listenHost);
        // QHostAddress parses numeric addresses and looks up no names, so a host name ends as a
        // null address and gets its own message.
        if (host.isNull() || !server.listen(host, options.listenPort)) {
            *error = QStringLiteral("cannot listen on %1:%2: %3")
                             .arg(options.listenHost.isEmpty() ? QStringLiteral("*") : options.listenHost)
                             .arg(options.listenPort)
                             .arg(host.isNull() ? QStringLiteral("not an IP address") : server.errorString());
            return false;
        }
        connect(&server, &QTcpServer::newConnection, this, &DeviceStreamer::acceptClients);
        return true;
    }

    if (options.toStdout) {
        if (!out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            *error = QStringLiteral("cannot write to standard output");
            return false;
        }
        return true;
    }

    port.setPortName(options.port);
    if (!port.open(QIODevice::ReadWrite)) {
        *error = QStringLiteral("cannot open %1: %2").arg(options.port, port.errorString());
        return false;
    }
    // The chain stops at the first setting refused, so the error text belongs to that one. The
    // tracker is sent with two stop bits, the height device with one.
    const bool configured = port.setBaudRate(115200) && port.setDataBits(QSerialPort::Data8)
            && port.setParity(QSerialPort::NoParity)
            && port.setStopBits(options.device == DeviceModel::Tracker ? QSerialPort::TwoStop : QSerialPort::OneStop)
            && port.setFlowControl(QSerialPort::NoFlowControl);
    if (!configured) {
        *error = QStringLiteral("cannot configure %1: %2").arg(options.port, port.errorString());
        // Closed after the message is built, because closing a QIODevice clears its error string.
        port.close();
        return false;
    }
    return true;
}

bool DeviceStreamer::loadCapture(QString *error)
{
    if (options.byteRateSet) {
        *error = QStringLiteral("%1 is a capture file, replayed at its recorded timing: --byte-rate is for raw files")
                         .arg(options.replay);
        return false;
    }
    CaptureReader reader;
    if (!reader.open(options.replay)) {
        *error = QStringLiteral("cannot replay %1: %2").arg(options.replay, reader.errorString());
        return false;
    }
    CaptureReader::Record record;
    while (reader.next(&record))
        captureRecords.append(record);
    // next() returns false at the end as well as at damage; the status tells the two apart.
    if (reader.status() != CaptureReader::Ok) {
        // What was recorded before the damage is still worth sending.
        captureWarning = QStringLiteral("; the capture is damaged after %1 chunks: %2")
                                 .arg(captureRecords.size())
                                 .arg(reader.errorString());
        std::fprintf(stderr, "vandor-sim: %s: %s; replaying the %d chunks before it\n", qPrintable(options.replay),
                     qPrintable(reader.errorString()), int(captureRecords.size()));
    }
    // Set for a damaged capture too. produce() has to test this flag before options.replay, which
    // is filled for both kinds of file.
    capture = true;
    return true;
}

void DeviceStreamer::tickCapture(double elapsed)
{
    const qint64 nowMicros = qint64(elapsed * 1e6);
    // Sends every chunk whose time has come, several in one tick if need be. Times count from the
    // first chunk, so a recording that starts late is not preceded by a wait.
    while (!captureRecords.isEmpty()) {
        if (captureNext >= captureRecords.size()) {
            if (!options.loop)
                break;
            // The next round starts a tick after the last chunk of this one.
            captureLoopMicros += captureRecords.last().micros - captureRecords.first().micros + tickMs * 1000;
            captureNext = 0;
        }
        const CaptureReader::Record &r = captureRecords.at(captureNext);
        // With chunks from 1000 to 51000 microseconds a round adds 50000 + 5000, so the second
        // round begins at 55000. The added tick also lets this test end the loop for a capture of
        // a single chunk, whose own length is zero.
        if (captureLoopMicros + r.micros - captureRecords.first().micros > nowMicros)
            break;
        QByteArray bytes = r.bytes;
        // In a replay the count is in bytes, and a negative one means no limit. With 4 bytes left,
        // a chunk of 10 is cut to 4.
        if (options.count >= 0)
            bytes.truncate(int(qMin<qint64>(bytes.size(), options.count - bytesSent)));
        // One write per recorded chunk, so the receiver sees the recorded pieces as far as the line keeps them.
        send(bytes);
        ++captureNext;
        // send() can set stopping itself, when standard output fails inside write().
        if (stopping || (options.count >= 0 && bytesSent >= options.count))
            break;
    }
    const bool atEnd = captureRecords.isEmpty() || (!options.loop && captureNext >= captureRecords.size());
    if (atEnd || (options.count >= 0 && bytesSent >= options.count))
        finish(0);
}

void DeviceStreamer::start()
{
    // A listening simulator waits for its first client, so that a run of --count or --duration
    // is seen whole by it.
    if (server.isListening())
        return;
    beginStream();
}

void DeviceStreamer::acceptClients()
{
    // One signal may stand for several waiting connections, so the queue is emptied here.
    while (QTcpSocket *client = server.nextPendingConnection()) {
        clients.append(client);
        std::fprintf(stderr, "vandor-sim: client %s:%u connected\n", qPrintable(client->peerAddress().toString()),
                     unsigned(client->peerPort()));
        // The socket is still emitting this signal, so it is deleted later from the event loop and
        // not here.
        connect(client, &QTcpSocket::disconnected, this, [this, client] {
            clients.removeOne(client);
            client->deleteLater();
        });
        // A client sends nothing a device would read (a telnet client's negotiation, say).
        connect(client, &QTcpSocket::readyRead, client, [client] { client->readAll(); });
    }
    // A later client joins the running stream where it is, and the clock runs on when the last one
    // leaves.
    if (!started && !clients.isEmpty())
        beginStream();
}

void DeviceStreamer::beginStream()
{
    started = true;
    clock.start();
    timer.start();
    // Called at once so that a capture's first chunk does not wait for the timer. The run can
    // already end here, before the event loop starts; main() connects finished() as queued, so the
    // exit still arrives.
    tick();
}

bool DeviceStreamer::backlogged() const
{
    if (server.isListening()) {
        // Nobody to send to is the same as a line nobody reads.
        if (clients.isEmpty())
            return true;
        // One client over the limit is enough: the message is then dropped for all of them.
        for (const QTcpSocket *client : clients) {
            if (client->bytesToWrite() > maxBacklog)
                return true;
        }
        return false;
    }
    if (evenQueue.size() > maxBacklog)
        return true;
    // With standard output the port is closed, so only the even queue above can report a backlog.
    return port.isOpen() && port.bytesToWrite() > maxBacklog;
}

void DeviceStreamer::send(const QByteArray &bytes)
{
    // Counted on acceptance, before the bytes are written. produce() subtracts this total from
    // what is due, so bytes still queued are not produced a second time.
    bytesSent += bytes.size();
    if (options.evenBytes > 0)
        evenQueue += bytes;
    else
        write(bytes);
}

void DeviceStreamer::drainEvenly(double elapsed)
{
    // As a UART delivers them: never faster than the line, and no burst after a quiet spell.
    const qint64 lineDue = qint64(elapsed * options.lineByteRate());
    // At 11520 bytes/s and pieces of 16, one second makes 11520 due. If 5000 were written, the
    // count is lifted to 11488 and at most two pieces leave now. After such a lift it marks a
    // place in the line's schedule, not the bytes really written.
    evenWritten = qMax(evenWritten, lineDue - 2 * options.evenBytes);
    int pos = 0;
    while (!stopping && pos < evenQueue.size()) {
        const int n = qMin(options.evenBytes, evenQueue.size() - pos);
        if (evenWritten + n > lineDue)
            break;
        write(evenQueue.mid(pos, n));
        evenWritten += n;
        pos += n;
    }
    evenQueue.remove(0, pos);
}

void DeviceStreamer::write(const QByteArray &bytes)
{
    int pos = 0;
    while (pos < bytes.size()) {
        // Random pieces are 1 to 32 bytes long, the last cut to what remains. The bytes and their
        // order stay the same.
        const int n =
                options.randomChunks ? qMin(bytes.size() - pos, 1 + int(chunkRandom.bounded(32))) : bytes.size() - pos;
        const QByteArray chunk = bytes.mid(pos, n);
        if (server.isListening()) {
            // A copy: a client that fails a write leaves the list at once.
            const QList<QTcpSocket *> targets = clients;
            for (QTcpSocket *client : targets) {
                client->write(chunk);
                // What the system does not take now stays in bytesToWrite(), which backlogged()
                // reads.
                client->flush();
            }
        } else if (port.isOpen()) {
            port.write(chunk);
            port.flush();
        } else {
            // Flushed at once: the C stream behind standard output would otherwise hold a pipe's
            // bytes back and let them go in blocks, which is no longer the line's pace.
            if (out.write(chunk) != chunk.size() || !out.flush()) {
                // The reader went away (a closed pipe): nothing more to do.
                finishNow(0);
                return;
            }
        }
        pos += n;
    }
}

void DeviceStreamer::tick()
{
    if (stopping)
        return;
    // Read once, so producing and draining work with the same moment.
    const double elapsed = clock.nsecsElapsed() / 1e9;
    if (!draining)
        produce(elapsed);
    if (options.evenBytes > 0 && !stopping) {
        drainEvenly(elapsed);
        // finish() may have set draining in this very tick; an empty queue then means that
        // everything is out.
        if (draining && evenQueue.isEmpty())
            finishNow(0);
    }
}

void DeviceStreamer::produce(double elapsed)
{
    // Checked before anything is produced, so a tick at or past the limit adds no bytes. A
    // negative duration means no limit.
    if (options.duration >= 0 && elapsed >= options.duration) {
        finish(0);
        return;
    }

    if (capture) {
        tickCapture(elapsed);
        return;
    }
    if (!options.replay.isEmpty()) {
        // At 1000 bytes/s, 0.5 s after the start with 480 bytes sent, 20 are due.
        qint64 due = qint64(elapsed * options.byteRate) - bytesSent;
        if (options.count >= 0)
            due = qMin(due, options.count - bytesSent);
        QByteArray bytes;
        // A short file may be passed through several times in one tick. An empty one has to be
        // ruled out, or looping over it would never reduce due.
        while (due > 0 && !replayBytes.isEmpty()) {
            if (replayPos >= replayBytes.size()) {
                if (!options.loop)
                    break;
                replayPos = 0;
            }
            const qint64 n = qMin(due, replayBytes.size() - replayPos);
            bytes += replayBytes.mid(int(replayPos), int(n));
            replayPos += n;
            due -= n;
        }
        if (!bytes.isEmpty())
            send(bytes);
        const bool atEnd = replayBytes.isEmpty() || (!options.loop && replayPos >= replayBytes.size());
        if (atEnd || (options.count >= 0 && bytesSent >= options.count))
            finish(0);
        return;
    }

    // A dropped message uses up its turn and is not sent later. At 20 messages/s and 1.02 s, 20
    // turns have passed; with 15 sent and 3 dropped, 2 are due.
    qint64 due = qint64(std::floor(elapsed * options.rate)) - messagesSent - messagesDropped;
    if (options.count >= 0)
        due = qMin(due, options.count - messagesSent - messagesDropped);
    QByteArray bytes;
    for (qint64 i = 0; i < due; ++i) {
        // Model time follows the message number and not the clock, so late ticks do not change the
        // content: message 30 at 20 per second is at 1.5 s.
        const double t = double(messagesSent + messagesDropped) / options.rate;
        // Made before the backlog test, so a dropped message still takes its random draws and the
        // later ones stay the same.
        const QVector<QByteArray> frames = model.next(t);
        if (backlogged()) {
            ++messagesDropped;
            continue;
        }
        for (const QByteArray &frame : frames)
            bytes += faults.apply(frame);
        ++messagesSent;
    }
    // The messages of one tick go out together, so backlogged() has not yet seen those gathered in
    // this loop.
    if (!bytes.isEmpty())
        send(bytes);
    if (options.count >= 0 && messagesSent + messagesDropped >= options.count)
        finish(0);
}

void DeviceStreamer::finish(int exitCode)
{
    // Only a successful end waits for the even queue. The timer keeps running, and tick() calls
    // finishNow() once the queue is empty.
    if (!stopping && exitCode == 0 && !evenQueue.isEmpty()) {
        draining = true;
        return;
    }
    finishNow(exitCode);
}

void DeviceStreamer::finishNow(int exitCode)
{
    if (stopping)
        return;
    // Set before the waiting below, so a call that comes back in here returns at the check and
    // finished() is emitted once.
    stopping = true;
    timer.stop();
    if (port.isOpen()) {
        // Ends when nothing is left or when a wait of up to one second fails, so a stuck line
        // cannot hold the exit for ever.
        while (port.bytesToWrite() > 0 && port.waitForBytesWritten(1000)) {
        }
    }
    // A copy, because a client that disconnects during the loop is removed from the list by its
    // handler.
    const QList<QTcpSocket *> targets = clients;
    for (QTcpSocket *client : targets) {
        while (client->bytesToWrite() > 0 && client->waitForBytesWritten(1000)) {
        }
        client->disconnectFromHost();
    }
    emit finished(exitCode);
}

QString DeviceStreamer::summary() const
{
    const FaultInjector::Counts &c = faults.counts();
    // Replayed bytes do not pass through the fault injector or the message counters, so the byte
    // total is what there is to report.
    if (!options.replay.isEmpty())
        return QStringLiteral("replayed %1 bytes").arg(bytesSent) + captureWarning;
    return QStringLiteral("sent %1 messages (%2 bytes), dropped %3 while nobody read; "
                          "bad checksum %4, bad end %5, stray gaps %6, lost bytes %7, fake frames %8")
            .arg(messagesSent)
            .arg(bytesSent)
            .arg(messagesDropped)
            .arg(c.badCrc)
            .arg(c.badEnd)
            .arg(c.stray)
            .arg(c.lostBytes)
            .arg(c.fakeFrames);
}

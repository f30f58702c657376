// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SERIALTOPBASE_H
#define SERIALTOPBASE_H

#include <QByteArray>
#include <QObject>
#include <QString>

class SerialWorker;

// What both windows' handles on the link share, the spine every byte goes along. The object lives
// in the link's thread: the worker it starts there belongs to that thread and goes with it, and
// the worker's reports that need no decoding are relayed as they come, link reports with the port
// they concern. It owns the source: the port, or a replayed recording whose chunks take the road
// of received ones; the recording tap with each chunk's arrival stamp; and the source's number,
// so that the window learns in stream order where one source ends and the next begins.
class SerialTopBase : public QObject
{
    Q_OBJECT

public:
    SerialTopBase();
    ~SerialTopBase() override;

signals:
    void logInfo(QString message);
    void logWarning(QString message);
    void logError(QString message);
    void logTx(QByteArray data);
    void increaseTxCount(int count);
    void increaseRxCount(int count);
    // Forwarded from the worker: see SerialWorker::chunkArrived.
    void chunkArrived(qint64 firstReadNs, int bytes);
    void connectedChanged(bool state);
    // The open port failed and was closed by the worker; followed by connectedChanged(false).
    void linkLost(QString port, QString reason);
    // `kind` is a SerialWorker::OpenFailure.
    void openFailed(QString port, int kind, QString detail);
    // Forwarded from the worker: see SerialWorker::serverLineSettings.
    void serverLineSettings(QString port, qint32 baudRate, int dataBits, int parity, int stopBits);
    // Forwarded from the worker: see SerialWorker::serverTrouble.
    void serverTrouble(QString port, int kind, QString detail);
    // The link turned to another source, a port being opened or a replay: whatever is emitted
    // after it comes from that source. Sources are numbered from 1.
    void sourceSwitched(quint64 generation);
    // A replay starts, right after its sourceSwitched: the decoding was reset.
    void replayStarted();
    // The replayed chunk went the way of a received one.
    void replayChunkDone();
    // Every chunk the port delivered, with its arrival stamp (µs of the steady clock, as
    // CaptureRecorder::stamp()), while recording.
    void rxChunk(QByteArray data, qint64 arrivalStamp);
    // Answers ReplayPositioned, after what the replayed chunks changed was reported.
    void replayPositioned();

public slots:
    void SetRecording(bool on);
    // Ends the link's source and turns to a replay, whose chunks come with ReplayRx.
    void StartReplay();
    void ReplayRx(QByteArray data);
    // The replay stands at a moment (a seek, a pause): totals held back are reported now.
    void ReplayPositioned();

private slots:
    void _startReplay();

protected:
    // Called in the link's thread. Received bytes, open failures and losses are left to the caller,
    // but for the recording tap.
    SerialWorker *startWorker(int gatherMs);
    // A new source begins (a connect request): numbers it and says so. In the link's thread.
    void switchSource();
    // A replayed chunk, in the link's thread: the program takes it as it takes a received one.
    virtual void takeReplayed(const QByteArray &data) = 0;
    // A replay starts: a frame or record begun before it must not be completed by its bytes.
    virtual void resetDecoding() { }
    // Reports what is reported now and then (totals) at once.
    virtual void reportNow() { }

    SerialWorker *worker = nullptr;
    // The port of the last connect request, named in the link reports.
    QString portName;

private:
    void tap(const QByteArray &data);

    quint64 generation = 0;
    bool recording = false;
    qint64 arrivalMicros = 0;
};

#endif // SERIALTOPBASE_H

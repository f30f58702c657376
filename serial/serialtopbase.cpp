// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serialtopbase.h"

#include <QMetaObject>
#include <QThread>

#include "serial/serialworker.h"

// Passes the worker's reports on to the window and leads replayed chunks into the decoding that
// received ones use. A port and a replay both count as sources, numbered by one counter.
SerialTopBase::SerialTopBase()
    : QObject(nullptr)
{
}

SerialTopBase::~SerialTopBase() = default;

SerialWorker *SerialTopBase::startWorker(int gatherMs)
{
    // Created without a parent: the connection to the thread's finished() below is what deletes
    // it, so this has to run in the link's thread.
    worker = new SerialWorker();
    worker->setGatherMs(gatherMs);
    // The worker goes with its thread, so that the port is closed when the program ends.
    connect(QThread::currentThread(), &QThread::finished, worker, &QObject::deleteLater);

    connect(worker, &SerialWorker::logInfo, this, &SerialTopBase::logInfo);
    connect(worker, &SerialWorker::logWarning, this, &SerialTopBase::logWarning);
    connect(worker, &SerialWorker::logError, this, &SerialTopBase::logError);
    connect(worker, &SerialWorker::logTx, this, &SerialTopBase::logTx);
    connect(worker, &SerialWorker::increaseRxCount, this, &SerialTopBase::increaseRxCount);
    connect(worker, &SerialWorker::increaseTxCount, this, &SerialTopBase::increaseTxCount);
    // The worker emits chunkArrived before logRx for the same piece, so tap() finds the stamp of
    // its own chunk. Nanoseconds are cut to whole microseconds: 1234567 becomes 1234.
    connect(worker, &SerialWorker::chunkArrived, this, [this](qint64 firstReadNs, int bytes) {
        arrivalMicros = firstReadNs / 1000;
        emit chunkArrived(firstReadNs, bytes);
    });
    // Before the program's own handler: the recording keeps the bytes whatever their decoding does.
    connect(worker, &SerialWorker::logRx, this, &SerialTopBase::tap);
    // portName is read when the report comes, not when the connection is made.
    connect(worker, &SerialWorker::serverLineSettings, this, [this](qint32 baud, int data, int parity, int stop) {
        emit serverLineSettings(portName, baud, data, parity, stop);
    });
    connect(worker, &SerialWorker::serverTrouble, this,
            [this](int kind, const QString &detail) { emit serverTrouble(portName, kind, detail); });
    return worker;
}

void SerialTopBase::tap(const QByteArray &data)
{
    if (recording)
        emit rxChunk(data, arrivalMicros);
}

void SerialTopBase::SetRecording(bool on)
{
    recording = on;
}

void SerialTopBase::switchSource()
{
    emit sourceSwitched(++generation);
}

void SerialTopBase::StartReplay()
{
    QMetaObject::invokeMethod(this, "_startReplay", Qt::AutoConnection);
}

void SerialTopBase::_startReplay()
{
    // The number goes out first, so that whatever resetDecoding() emits already counts to the
    // replay.
    switchSource();
    resetDecoding();
    emit replayStarted();
}

void SerialTopBase::ReplayPositioned()
{
    reportNow();
    emit replayPositioned();
}

void SerialTopBase::ReplayRx(QByteArray data)
{
    // tap() is not called here: it hangs on the worker's logRx alone.
    takeReplayed(data);
    emit replayChunkDone();
}

#include "serialtopbase.h"

#include <QThread>

#include "serialworker.h"

SerialTopBase::SerialTopBase()
    : QObject(nullptr)
{
}

SerialTopBase::~SerialTopBase() = default;

SerialWorker *SerialTopBase::startWorker(int gatherMs)
{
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
    connect(worker, &SerialWorker::chunkArrived, this, &SerialTopBase::chunkArrived);
    connect(worker, &SerialWorker::serverLineSettings, this, [this](qint32 baud, int data, int parity, int stop) {
        emit serverLineSettings(portName, baud, data, parity, stop);
    });
    return worker;
}

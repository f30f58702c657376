// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/serialtop.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <memory>

#include "serial/serialworker.h"

SerialTop::SerialTop() = default;

SerialTop::~SerialTop() = default;

// Runs in the worker thread.
void SerialTop::init()
{
    // Twice the default gathering period, half the wake-ups: the curve's pictures are quick enough
    // to leave room for it in the delay to the screen, and it stays well short of the 20-ms pause
    // that closes a height record (see docs/performance.md).
    startWorker(10);
    // The bytes are decoded in the window's thread; what is on its way there is counted off once
    // the window has taken it (the call queued behind the chunk), and the worker stops reading
    // while too much is.
    auto onTheirWay = std::make_shared<std::atomic<qint64>>(0);
    worker->setBacklog(onTheirWay, maxBacklogBytes);
    connect(worker, &SerialWorker::logRx, this, [this, onTheirWay](const QByteArray &data) {
        const qint64 size = data.size();
        *onTheirWay += size;
        emit logRx(data);
        QMetaObject::invokeMethod(
                QCoreApplication::instance(), [onTheirWay, size] { *onTheirWay -= size; }, Qt::QueuedConnection);
    });
    connect(worker, &SerialWorker::connectedChanged, this, &SerialTop::connectedChanged);
    connect(worker, &SerialWorker::linkLost, this, [this](const QString &reason) { emit linkLost(portName, reason); });
    connect(worker, &SerialWorker::openFailed, this,
            [this](int kind, const QString &detail) { emit openFailed(portName, kind, detail); });
    connect(worker, &SerialWorker::modemLinesMissing, this, [this] { emit modemLinesMissing(portName); });

    emit logInfo(tr("Serial port initialized"));
}

void SerialTop::connectToDevice(serialPortSettings_t *settings)
{
    // The posted call owns this copy; _connectToDevice releases it in the worker thread.
    auto *copy = new serialPortSettings_t(*settings);
    if (!QMetaObject::invokeMethod(this, "_connectToDevice", Qt::AutoConnection, Q_ARG(void *, copy)))
        delete copy;
}

void SerialTop::disconnectFromDevice()
{
    QMetaObject::invokeMethod(this, "_disconnectFromDevice", Qt::AutoConnection);
}

void SerialTop::sendString(QString text)
{
    QMetaObject::invokeMethod(this, "_sendString", Qt::AutoConnection, Q_ARG(const QString &, text));
}

void SerialTop::sendData(QByteArray data)
{
    QMetaObject::invokeMethod(this, "_sendData", Qt::AutoConnection, Q_ARG(QByteArray, data));
}

void SerialTop::_connectToDevice(void *arg)
{
    std::unique_ptr<serialPortSettings_t> settings(static_cast<serialPortSettings_t *>(arg));
    portName = settings->name;
    switchSource();
    if (worker->openPort(settings.get()) == 0)
        emit connectedChanged(true);
}

void SerialTop::_disconnectFromDevice()
{
    worker->closePort();
    emit connectedChanged(false);
}

void SerialTop::takeReplayed(const QByteArray &data)
{
    emit logRx(data);
}

void SerialTop::_sendString(QString text)
{
    worker->sendString(text);
}

void SerialTop::_sendData(QByteArray data)
{
    worker->sendData(data);
}

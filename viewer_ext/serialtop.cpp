// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer_ext/serialtop.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <iterator>

#include "serial/linesettings.h"
#include "serial/logline.h"
#include "serial/qtcompat.h"
#include "serial/serialworker.h"


SerialTop::SerialTop()
{
    qRegisterMetaType<LinkCounters>("LinkCounters");
}

SerialTop::~SerialTop() = default;

void SerialTop::ConnectToPort(QString name_port)
{
    QMetaObject::invokeMethod(this, "_connectToPort", Qt::AutoConnection, Q_ARG(QString, name_port));
}

void SerialTop::DisconnectFromPort()
{
    QMetaObject::invokeMethod(this, "_disconnectFromPort", Qt::AutoConnection);
}

void SerialTop::SetLogRxByteEn(int state)
{
    logRxByteEn = state != 0;
}

void SerialTop::SetLogTxByteEn(int state)
{
    logTxByteEn = state != 0;
}

// Runs in the worker thread; the worker and its port are created here so they belong to it.
void SerialTop::Init()
{
    decoder.reset();
    logRxByteEn = false;
    logTxByteEn = false;
    connected = false;
    logColor = QColor(255, 255, 255, 255);

    startWorker(handOverMs);
    // The frames go to the window's thread as signals; a chunk is counted off once the window has
    // taken them (the call queued behind them), and the worker stops reading while too much is
    // on its way.
    auto onTheirWay = std::make_shared<std::atomic<qint64>>(0);
    worker->setBacklog(onTheirWay, maxBacklogBytes);
    connect(worker, &SerialWorker::logRx, this, [this, onTheirWay](const QByteArray &data) {
        const qint64 size = data.size();
        *onTheirWay += size;
        _logRx(data);
        QMetaObject::invokeMethod(
                QCoreApplication::instance(), [onTheirWay, size] { *onTheirWay -= size; }, Qt::QueuedConnection);
    });
    connect(worker, &SerialWorker::openFailed, this, &SerialTop::onOpenFailed);
    connect(worker, &SerialWorker::linkLost, this, &SerialTop::onLinkLost);

    // Counting costs an increment per frame; the totals leave the thread only a few times a second.
    countersTimer = new QTimer(this);
    countersTimer->setInterval(250);
    connect(countersTimer, &QTimer::timeout, this, &SerialTop::reportCounters);
    countersTimer->start();

    emit logInfo(tr("Serial port initialized"));
}

void SerialTop::_connectToPort(QString name_port)
{
    switchSource();
    emit appendLog(tr("Подключение..."), true, logColor);

    const int rc = openPort(name_port);
    if (rc == 0) {
        emit appendLog(tr("OK"), false, logColor);
    } else {
        emit appendLog(tr("Ошибка подключения к порту"), false, logColor);
        if (openFailureKind >= 0)
            emit openFailed(name_port, openFailureKind, openFailureDetail);
    }
    emit connectedChanged(connected);
}

void SerialTop::ReconnectToPort(QString name_port)
{
    QMetaObject::invokeMethod(this, "_reconnectToPort", Qt::AutoConnection, Q_ARG(QString, name_port));
}

void SerialTop::_reconnectToPort(QString name_port)
{
    // The operator may have connected by hand in the meantime.
    if (connected)
        return;
    if (openPort(name_port) == 0)
        emit connectedChanged(true);
}

int SerialTop::openPort(const QString &name_port)
{
    serialPortSettings_t settings = LineSettings::tracker(name_port);

    portName = name_port;
    openFailureKind = -1;
    const int rc = worker->openPort(&settings);
    if (rc == 0) {
        connected = true;
        // A frame cut off by an earlier loss or disconnect must not swallow the first new one.
        resetDecoder();
    }
    return rc;
}

void SerialTop::onOpenFailed(int kind, const QString &detail)
{
    openFailureKind = kind;
    openFailureDetail = detail;
}

void SerialTop::onLinkLost(const QString &reason)
{
    connected = false;
    emit linkLost(portName, reason);
    emit connectedChanged(false);
}

void SerialTop::resetDecoder()
{
    decoder.reset();
    headerSeen = false;
    extraObjects = 0;
}

void SerialTop::_disconnectFromPort()
{
    emit appendLog(tr("Отключение..."), true, logColor);
    connected = false;
    worker->closePort();
    emit connectedChanged(false);
}

void SerialTop::reportCounters()
{
    if (counters == reported)
        return;
    reported = counters;
    emit countersChanged(counters);
}

void SerialTop::resetDecoding()
{
    resetDecoder();
    // A replay starts without a measurement, wherever in the recording it starts: objects
    // before its first header must not complete one of the source before.
    objCount = 0;
    objTotal = 0;
    // The window starts new counts from these, before any replayed byte is counted.
    reported = counters;
    emit countersChanged(counters);
}

void SerialTop::takeReplayed(const QByteArray &data)
{
    _logRx(data);
}

void SerialTop::_logRx(QByteArray data)
{
    counters.bytes += data.size();
    if (logRxByteEn)
        emit appendLog(LogLine::rxBytes(data), true, logColor);
    _parseRxData(data);
}

uchar SerialTop::_calcCRC(QByteArray data)
{
    return TrackerFrameDecoder::checksum(reinterpret_cast<const uchar *>(data.constData()), data.size());
}

void SerialTop::_parseRxData(const QByteArray &data)
{
    decoder.feed(data, *this);
}

void SerialTop::candidateFailed(TrackerFrameDecoder::Failure failure, const uchar *)
{
    if (failure == TrackerFrameDecoder::Failure::EndSequence) {
        ++counters.endErrors;
        troubleLine(Trouble::EndSequence, tr("Ошибка EndSequence!!!"));
    } else {
        ++counters.crcErrors;
        troubleLine(Trouble::Checksum, tr("Ошибка CRC!!!"));
    }
}

void SerialTop::troubleLine(Trouble kind, const QString &text)
{
    // A monotonic clock: a wall-clock step must neither hold lines back nor let a flood through.
    using namespace std::chrono;
    const qint64 now = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    if (troubleWindowStartMs < 0 || now - troubleWindowStartMs >= 1000) {
        sayHeldTrouble();
        troubleWindowStartMs = now;
        troubleLines = 0;
    }
    if (troubleLines < troubleLinesPerSecond) {
        ++troubleLines;
        emit appendLog(text, true, logColor);
        return;
    }
    ++heldTrouble[int(kind)];
    if (!troubleTimer) {
        troubleTimer = new QTimer(this);
        troubleTimer->setSingleShot(true);
        connect(troubleTimer, &QTimer::timeout, this, &SerialTop::sayHeldTrouble);
    }
    if (!troubleTimer->isActive())
        troubleTimer->start(int(qBound(qint64(1), troubleWindowStartMs + 1000 - now, qint64(1000))));
}

void SerialTop::sayHeldTrouble()
{
    const qint64 *h = heldTrouble;
    const qint64 total = h[0] + h[1] + h[2] + h[3];
    if (total == 0)
        return;
    QStringList parts;
    if (h[int(Trouble::EndSequence)] > 0)
        parts << QStringLiteral("EndSequence: %1").arg(h[int(Trouble::EndSequence)]);
    if (h[int(Trouble::Checksum)] > 0)
        parts << QStringLiteral("CRC: %1").arg(h[int(Trouble::Checksum)]);
    if (h[int(Trouble::ShortMeasurement)] > 0)
        parts << tr("неполных измерений: %1").arg(h[int(Trouble::ShortMeasurement)]);
    if (h[int(Trouble::ExtraObjects)] > 0)
        parts << tr("измерений с лишними объектами: %1").arg(h[int(Trouble::ExtraObjects)]);
    emit appendLog(tr("Ещё таких строк за секунду: %1 (%2)").arg(total).arg(parts.join(QStringLiteral(", "))), true,
                   logColor);
    std::fill(std::begin(heldTrouble), std::end(heldTrouble), 0);
}

void SerialTop::reportObjects()
{
    emit rcvObjs(QtCompat::vectorOf(objId, objId + objCount), QtCompat::vectorOf(objR, objR + objCount),
                 QtCompat::vectorOf(objV, objV + objCount), QtCompat::vectorOf(objSnr, objSnr + objCount), objCount);
}

// A new header ends the measurement before it. Objects it announced that never came, or came
// beyond its count, are no longer dropped without a word: what came is shown, and a line says so.
void SerialTop::closeMeasurement()
{
    if (headerSeen && objCount < objTotal) {
        if (objCount > 0)
            reportObjects();
        troubleLine(Trouble::ShortMeasurement,
                    tr("Неполное измерение: объявлено объектов %1, пришло %2").arg(objTotal).arg(objCount));
    }
    if (headerSeen && extraObjects > 0) {
        troubleLine(Trouble::ExtraObjects,
                    tr("Объекты сверх объявленных не показаны: %1 (объявлено %2)").arg(extraObjects).arg(objTotal));
    }
    extraObjects = 0;
}

void SerialTop::frameDecoded(const uchar *f)
{
    ++counters.frames;

    const quint16 id = TrackerFrameDecoder::messageId(f);
    if (id == TrackerFrameDecoder::idHeader) {
        closeMeasurement();
        headerSeen = true;
        objCount = 0;
        objTotal = f[4];
        emit rcvNewMeas();
    } else if (id == TrackerFrameDecoder::idObject) {
        if (objCount >= objTotal)
            ++extraObjects;
        if (objCount >= maxObjects)
            return; // the arrays are full; later records of this measurement are dropped
        const TrackerFrameDecoder::Record p = TrackerFrameDecoder::record(f);
        objId[objCount] = p.id;
        objR[objCount] = p.r;
        objV[objCount] = p.v;
        objSnr[objCount] = p.snr;
        ++objCount;
        if (objCount == objTotal)
            reportObjects();
    } else if (id == TrackerFrameDecoder::idResult) {
        const TrackerFrameDecoder::Record p = TrackerFrameDecoder::record(f);
        emit rcvSels(p.id, p.r, p.v, p.snr);
    }
}

#include "serialtop.h"

#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include "capturerecorder.h"
#include "logline.h"
#include "qtcompat.h"
#include "serialworker.h"

namespace {

constexpr int frameSize = 14;
constexpr uchar syncByte = 0xAA;
constexpr uchar endByte = 0x55;
constexpr quint16 idHeader = 0x070B;
constexpr quint16 idObject = 0x070C;
constexpr quint16 idResult = 0x070D;

struct Payload
{
    int id;
    float snr;
    float r;
    float v;
};

Payload decodePayload(const uchar *f)
{
    Payload p;
    p.id = f[4];
    p.snr = float(f[5]);
    p.r = float(f[6] | (f[7] << 8));
    // 11-bit code; 1024 itself still counts as positive, only 1025..2047 are negative.
    const int code = ((f[9] & 0x07) << 8) | f[10];
    const int signedCode = code > 1024 ? code - 2048 : code;
    p.v = float(double(signedCode) * 0.05);
    return p;
}

uchar checksum(const uchar *bytes, int size)
{
    uint sum = 0;
    for (int i = 0; i < size; ++i)
        sum += bytes[i];
    return uchar(sum & 0xFF);
}

} // namespace

SerialTop::SerialTop()
    : QObject(nullptr)
{
    // Emptied with resize(0), which keeps this capacity: no allocation per frame.
    rxBuffer.reserve(frameSize);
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
    rxBuffer.resize(0);
    logRxByteEn = false;
    logTxByteEn = false;
    connected = false;
    logColor = QColor(255, 255, 255, 255);

    worker = new SerialWorker();
    // The worker goes with its thread, so that the port is closed when the program ends.
    connect(QThread::currentThread(), &QThread::finished, worker, &QObject::deleteLater);

    connect(worker, &SerialWorker::logInfo, this, &SerialTop::logInfo);
    connect(worker, &SerialWorker::logWarning, this, &SerialTop::logWarning);
    connect(worker, &SerialWorker::logError, this, &SerialTop::logError);
    connect(worker, &SerialWorker::logTx, this, &SerialTop::logTx);
    connect(worker, &SerialWorker::logRx, this, &SerialTop::_logRx);
    connect(worker, &SerialWorker::increaseRxCount, this, &SerialTop::increaseRxCount);
    connect(worker, &SerialWorker::chunkArrived, this, &SerialTop::chunkArrived);
    connect(worker, &SerialWorker::increaseTxCount, this, &SerialTop::increaseTxCount);
    connect(worker, &SerialWorker::openFailed, this, &SerialTop::onOpenFailed);
    connect(worker, &SerialWorker::linkLost, this, &SerialTop::onLinkLost);
    connect(worker, &SerialWorker::serverLineSettings, this, [this](qint32 baud, int data, int parity, int stop) {
        emit serverLineSettings(portName, baud, data, parity, stop);
    });

    // Counting costs an increment per frame; the totals leave the thread only a few times a second.
    countersTimer = new QTimer(this);
    countersTimer->setInterval(250);
    connect(countersTimer, &QTimer::timeout, this, &SerialTop::reportCounters);
    countersTimer->start();

    emit logInfo(tr("Serial port initialized"));
}

void SerialTop::_connectToPort(QString name_port)
{
    emit sourceSwitched();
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
    serialPortSettings_t settings;
    settings.name = name_port;
    settings.baudRate = 115200;
    settings.dataBits = QSerialPort::Data8;
    settings.parity = QSerialPort::NoParity;
    settings.stopBits = QSerialPort::TwoStop;
    settings.flowControl = QSerialPort::NoFlowControl;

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
    rxBuffer.clear();
    rxState = 0;
    syncCount = 0;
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

void SerialTop::SetRecording(bool on)
{
    recording = on;
}

void SerialTop::StartReplay()
{
    QMetaObject::invokeMethod(this, "_startReplay", Qt::AutoConnection);
}

void SerialTop::_startReplay()
{
    emit sourceSwitched();
    resetDecoder();
    // The window starts new counts from these, before any replayed byte is counted.
    reported = counters;
    emit countersChanged(counters);
    emit replayStarted();
}

void SerialTop::ReplayRx(QByteArray data)
{
    _logRx(data);
    emit replayChunkDone();
}

void SerialTop::_logRx(QByteArray data)
{
    if (recording && connected)
        emit rxChunk(data, CaptureRecorder::stamp());
    counters.bytes += data.size();
    if (logRxByteEn)
        emit appendLog(LogLine::rxBytes(data), true, logColor);
    _parseRxData(data);
}

uchar SerialTop::_calcCRC(QByteArray data)
{
    return checksum(reinterpret_cast<const uchar *>(data.constData()), data.size());
}

void SerialTop::_parseRxData(const QByteArray &data)
{
    for (const char c : data) {
        const uchar b = uchar(c);
        rxBuffer.append(char(b));

        if (rxState == 0) {
            if (b == syncByte) {
                if (++syncCount == 2) {
                    rxState = 1;
                    syncCount = 0;
                }
            } else {
                rxBuffer.resize(0);
                syncCount = 0;
            }
        } else if (rxBuffer.size() == frameSize) {
            handleFrame();
            rxBuffer.resize(0);
            rxState = 0;
        }
    }
}

void SerialTop::handleFrame()
{
    const auto *f = reinterpret_cast<const uchar *>(rxBuffer.constData());

    // The end sequence is checked first: a frame with both faults reports only this one.
    if (f[12] != endByte || f[13] != endByte) {
        ++counters.endErrors;
        emit appendLog(tr("Ошибка EndSequence!!!"), true, logColor);
        return;
    }
    if (checksum(f + 4, 7) != f[11]) {
        ++counters.crcErrors;
        emit appendLog(tr("Ошибка CRC!!!"), true, logColor);
        return;
    }
    ++counters.frames;

    const quint16 id = quint16(f[2] | (f[3] << 8));
    if (id == idHeader) {
        objCount = 0;
        objTotal = f[4];
        emit rcvNewMeas();
    } else if (id == idObject) {
        if (objCount >= maxObjects)
            return; // the arrays are full; later records of this measurement are dropped
        const Payload p = decodePayload(f);
        objId[objCount] = p.id;
        objR[objCount] = p.r;
        objV[objCount] = p.v;
        objSnr[objCount] = p.snr;
        ++objCount;
        if (objCount == objTotal) {
            emit rcvObjs(QtCompat::vectorOf(objId, objId + objCount), QtCompat::vectorOf(objR, objR + objCount),
                         QtCompat::vectorOf(objV, objV + objCount), QtCompat::vectorOf(objSnr, objSnr + objCount),
                         objCount);
        }
    } else if (id == idResult) {
        const Payload p = decodePayload(f);
        emit rcvSels(p.id, p.r, p.v, p.snr);
    }
}

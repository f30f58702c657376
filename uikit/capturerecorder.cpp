#include "capturerecorder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <chrono>

CaptureRecorder::CaptureRecorder(QObject *parent)
    : QObject(parent)
{
    flushTimer.setInterval(flushMs);
    connect(&flushTimer, &QTimer::timeout, this, &CaptureRecorder::flushNow);
}

CaptureRecorder::~CaptureRecorder()
{
    if (writer.isOpen())
        writer.close();
}

qint64 CaptureRecorder::stamp()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

bool CaptureRecorder::start(const QString &fileName)
{
    if (writer.isOpen())
        stop();
    const QString shown = QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
    startStamp = stamp();
    if (!writer.open(fileName, QDateTime::currentMSecsSinceEpoch())) {
        emit logLine(tr("Не удалось начать запись в %1: %2").arg(shown, writer.errorString()));
        writer.close();
        return false;
    }
    emit logLine(tr("Запись принятых байтов в %1").arg(shown));
    flushTimer.start();
    emit recordingChanged(true);
    emit sizeChanged(writer.size());
    return true;
}

void CaptureRecorder::record(const QByteArray &chunk, qint64 arrivalStamp)
{
    if (!writer.isOpen())
        return;
    if (!writer.write(arrivalStamp - startStamp, chunk))
        fail();
}

void CaptureRecorder::flushNow()
{
    if (!writer.isOpen())
        return;
    if (!writer.flush()) {
        fail();
        return;
    }
    emit sizeChanged(writer.size());
}

void CaptureRecorder::fail()
{
    const QString shown = QDir::toNativeSeparators(QFileInfo(writer.fileName()).absoluteFilePath());
    const QString reason = writer.errorString();
    writer.close();
    flushTimer.stop();
    emit logLine(tr("Запись остановлена из-за ошибки записи в %1: %2 (в файле %3 байт)")
                         .arg(shown, reason).arg(writer.fileBytes()));
    emit recordingChanged(false);
}

void CaptureRecorder::stop()
{
    if (!writer.isOpen())
        return;
    if (!writer.close()) {
        // The last buffered chunks did not reach the file.
        fail();
        return;
    }
    flushTimer.stop();
    emit sizeChanged(writer.size());
    emit logLine(tr("Запись остановлена: %1, %2 байт принято, файл %3 байт")
                         .arg(QDir::toNativeSeparators(QFileInfo(writer.fileName()).absoluteFilePath()))
                         .arg(writer.payloadBytes())
                         .arg(writer.size()));
    emit recordingChanged(false);
}

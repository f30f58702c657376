#include "capturerecorder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <chrono>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdio>
#include <cstring>
#endif

namespace {

QString shownName(const QString &fileName)
{
    return QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
}

// A name beside `fileName` that no file has: a .part left by a crash is someone's data.
QString freePartName(const QString &fileName)
{
    QString name = fileName + QStringLiteral(".part");
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = fileName + QStringLiteral(".part%1").arg(n);
    return name;
}

// Gives `from` the name `to`, replacing a file of that name (the save dialog asked about it).
bool replaceWith(const QString &from, const QString &to, QString *reason)
{
#ifdef Q_OS_UNIX
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    *reason = QString::fromLocal8Bit(std::strerror(errno));
    return false;
#else
    QFile::remove(to);
    QFile part(from);
    if (part.rename(to))
        return true;
    *reason = part.errorString();
    return false;
#endif
}

} // namespace

CaptureRecorder::CaptureRecorder(QObject *parent)
    : QObject(parent)
{
    flushTimer.setInterval(flushMs);
    connect(&flushTimer, &QTimer::timeout, this, &CaptureRecorder::flushNow);
}

CaptureRecorder::~CaptureRecorder()
{
    stop();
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
    const QString shown = shownName(fileName);
    startStamp = stamp();
    target = fileName;
    const QString part = freePartName(fileName);
    const bool created = writer.open(part, QDateTime::currentMSecsSinceEpoch());
    if (!created || !writer.sync()) {
        emit logLine(tr("Не удалось начать запись в %1: %2").arg(shown, writer.errorString()));
        writer.close();
        if (QFileInfo(part).isFile())
            QFile::remove(part);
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

// Puts what reached the disk under the recording's name.
bool CaptureRecorder::finish(QString *reason)
{
    const bool synced = writer.sync();
    const bool closed = writer.close();
    if (!synced || !closed) {
        *reason = writer.errorString();
        return false;
    }
    return replaceWith(writer.fileName(), target, reason);
}

// The whole records that reached the disk are a valid recording up to the failure, so they are
// kept under the recording's name, and the line says how much the file holds.
void CaptureRecorder::fail()
{
    const QString reason = writer.errorString();
    QString renameReason;
    writer.close();
    flushTimer.stop();
    const bool named = replaceWith(writer.fileName(), target, &renameReason);
    const QString shown = shownName(named ? target : writer.fileName());
    emit logLine(tr("Запись остановлена из-за ошибки записи в %1: %2 (в файле %3 байт)")
                         .arg(shown, reason).arg(writer.fileBytes()));
    emit recordingChanged(false);
}

void CaptureRecorder::stop()
{
    if (!writer.isOpen())
        return;
    QString reason;
    if (!finish(&reason)) {
        if (writer.failed()) {
            // The last buffered chunks did not reach the disk.
            fail();
            return;
        }
        // Every byte is on the disk but the name could not be given: say where the bytes are.
        flushTimer.stop();
        emit logLine(tr("Запись остановлена, но не получила имя %1: %2; %3 байт записаны в %4")
                             .arg(shownName(target), reason)
                             .arg(writer.fileBytes())
                             .arg(shownName(writer.fileName())));
        emit recordingChanged(false);
        return;
    }
    flushTimer.stop();
    emit sizeChanged(writer.size());
    emit logLine(tr("Запись остановлена: %1, %2 байт принято, файл %3 байт")
                         .arg(shownName(target))
                         .arg(writer.payloadBytes())
                         .arg(writer.size()));
    emit recordingChanged(false);
}

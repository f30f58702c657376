// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/capturerecorder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "files/fileclaim.h"

#include <cerrno>
#include <chrono>

#ifdef Q_OS_UNIX
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

const QString partSuffix = QStringLiteral(".part");

// Files recorded by this program, under their names and their temporary names; the advisory
// lock covers other programs where there is one.
QSet<QString> &writtenHere()
{
    static QSet<QString> paths;
    return paths;
}

QString identity(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

QString shownName(const QString &fileName)
{
    return QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
}

// A name beside `fileName` that no file has: a .part left by a crash is someone's data.
QString freePartName(const QString &fileName)
{
    QString name = fileName + partSuffix;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = fileName + partSuffix + QString::number(n);
    return name;
}

#ifdef Q_OS_UNIX
bool lockedElsewhere(const QString &fileName)
{
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // also drops a shared lock taken just now
    return locked;
}
#endif

// Whether another program records into `fileName`: its temporary file beside it (.part, or
// .partN where a crash left a .part) is locked. `own` is this recorder's temporary file.
bool recordedElsewhere(const QString &fileName, const QString &own = QString())
{
#ifdef Q_OS_UNIX
    if (lockedElsewhere(fileName))
        return true;
    const QFileInfo info(fileName);
    const QString prefix = info.fileName() + partSuffix;
    const QStringList names = info.absoluteDir().entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QString path = info.absoluteDir().filePath(name);
        if (name.startsWith(prefix) && identity(path) != own && lockedElsewhere(path))
            return true;
    }
#else
    Q_UNUSED(fileName)
    Q_UNUSED(own)
#endif
    return false;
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
    releaseLock();
}

bool CaptureRecorder::isBeingWritten(const QString &fileName)
{
    // Another program's recording holds the lock on its temporary file.
    return writtenHere().contains(identity(fileName)) || recordedElsewhere(fileName);
}

void CaptureRecorder::holdLock()
{
    heldPaths = QStringList{identity(target), identity(writer.fileName())};
    for (const QString &path : qAsConst(heldPaths))
        writtenHere().insert(path);
#ifdef Q_OS_UNIX
    lock.setFileName(writer.fileName());
    // Without the lock the recording goes on; only another program's check misses it.
    if (lock.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        ::flock(lock.handle(), LOCK_EX | LOCK_NB);
#endif
}

void CaptureRecorder::releaseLock()
{
    for (const QString &path : qAsConst(heldPaths))
        writtenHere().remove(path);
    heldPaths.clear();
    lock.close();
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
    // What stands under the name now is what the dialog asked about; only that may be replaced
    // at the end.
    claim = FileClaim(fileName);
    if (!claim.refusal().isEmpty()) {
        emit logLine(tr("Не удалось начать запись в %1: %2").arg(shown, claim.refusal()));
        return false;
    }
    const QString busy = tr("Запись в %1 не начата: в этот файл уже идёт запись в другом окне").arg(shown);
    if (isBeingWritten(fileName)) {
        emit logLine(busy);
        return false;
    }
    const QString part = freePartName(fileName);
    startMs = QDateTime::currentMSecsSinceEpoch();
    const bool created = writer.open(part, startMs, true);
    if (!created || !writer.sync()) {
        emit logLine(tr("Не удалось начать запись в %1: %2").arg(shown, writer.errorString()));
        writer.close();
        if (writer.fileMade()) // a file that was there already is not ours
            QFile::remove(part);
        return false;
    }
    holdLock();
    // Two programs that began at once both see the other's lock now; both refuse rather than race.
    if (recordedElsewhere(fileName, identity(part))) {
        writer.close();
        releaseLock();
        QFile::remove(part);
        emit logLine(busy);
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
bool CaptureRecorder::putUnderItsName(QString *reason)
{
    const bool synced = writer.sync();
    const bool closed = writer.close();
    // The lock goes with the temporary name; the name it takes is free to be replayed.
    lock.close();
    if (!synced || !closed) {
        *reason = writer.errorString();
        return false;
    }
    return claim.renameInto(writer.fileName(), reason);
}

// The whole records that reached the disk are a valid recording up to the failure, so they are
// kept under the recording's name, and the line says how much the file holds.
void CaptureRecorder::fail()
{
    const QString reason = writer.errorString();
    QString renameReason;
    writer.close();
    lock.close();
    flushTimer.stop();
    const bool named = claim.renameInto(writer.fileName(), &renameReason);
    releaseLock();
    const QString shown = shownName(named ? target : writer.fileName());
    emit logLine(tr("Запись остановлена из-за ошибки записи в %1: %2 (в файле %3 байт)")
                         .arg(shown, reason)
                         .arg(writer.fileBytes()));
    emit recordingChanged(false);
}

void CaptureRecorder::stop()
{
    finish(false);
}

void CaptureRecorder::stopForReplay()
{
    finish(true);
}

void CaptureRecorder::finish(bool forReplay)
{
    if (!writer.isOpen())
        return;
    QString reason;
    if (!putUnderItsName(&reason)) {
        if (writer.failed()) {
            // The last buffered chunks did not reach the disk.
            fail();
            return;
        }
        // Every byte is on the disk but the name could not be given: say where the bytes are.
        releaseLock();
        flushTimer.stop();
        emit logLine(tr("Запись остановлена, но не получила имя %1: %2; %3 байт записаны в %4")
                             .arg(shownName(target), reason)
                             .arg(writer.fileBytes())
                             .arg(shownName(writer.fileName())));
        emit recordingChanged(false);
        return;
    }
    releaseLock();
    flushTimer.stop();
    emit sizeChanged(writer.size());
    const QString line = forReplay ? tr("Запись остановлена перед воспроизведением: %1, %2 байт принято, файл %3 байт")
                                   : tr("Запись остановлена: %1, %2 байт принято, файл %3 байт");
    emit logLine(line.arg(shownName(target)).arg(writer.payloadBytes()).arg(writer.size()));
    emit recordingChanged(false);
}

/*
 * Writes received chunks to a capture file and marks that file as in use while it does so. start()
 * opens the writer, takes the lock and starts the flush timer; record() then adds chunks until
 * stop(), stopForReplay() or a write error ends the recording. Both stop calls go through
 * finish(), and errors from writing, flushing or closing meet in fail(). Whether a recording runs
 * is decided by writer.isOpen() alone.
 */
#include "capturerecorder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <QSet>

#include <cerrno>
#include <chrono>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

// Files recorded by this program; the advisory lock covers other programs where there is one.
QSet<QString> &writtenHere()
{
    static QSet<QString> paths;
    return paths;
}

// Resolves links so that two spellings of one file compare equal. The canonical path is empty for
// a file that does not exist, hence the fallback to the absolute path.
QString identity(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

CaptureRecorder::CaptureRecorder(QObject *parent)
    : QObject(parent)
{
    flushTimer.setInterval(flushMs);
    connect(&flushTimer, &QTimer::timeout, this, &CaptureRecorder::flushNow);
}

// Closes the file and gives up the lock without emitting signals.
CaptureRecorder::~CaptureRecorder()
{
    if (writer.isOpen())
        writer.close();
    releaseLock();
}

bool CaptureRecorder::isBeingWritten(const QString &fileName)
{
    if (writtenHere().contains(identity(fileName)))
        return true;
#ifdef Q_OS_UNIX
    // O_NONBLOCK keeps the open from hanging on a named pipe that has no writer.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A shared lock is refused with EWOULDBLOCK while someone holds the exclusive one from
    // holdLock(). Other errors count as not locked.
    const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // also drops a shared lock taken just now
    return locked;
#else
    return false;
#endif
}

void CaptureRecorder::holdLock()
{
    // Runs after the writer has opened the file, so the canonical path exists. The key is kept so
    // that releaseLock() removes the same entry even if the file is renamed meanwhile.
    heldPath = identity(writer.fileName());
    writtenHere().insert(heldPath);
#ifdef Q_OS_UNIX
    lock.setFileName(writer.fileName());
    // Without the lock the recording goes on; only another program's check misses it.
    if (lock.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        ::flock(lock.handle(), LOCK_EX | LOCK_NB);
#endif
}

void CaptureRecorder::releaseLock()
{
    if (!heldPath.isEmpty())
        writtenHere().remove(heldPath);
    heldPath.clear();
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
    const QString shown = QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
    // Chunk times are stored relative to this: a start at 5000000 and an arrival at 5250000 give
    // 250000 microseconds. The wall clock goes only into open().
    startStamp = stamp();
    if (!writer.open(fileName, QDateTime::currentMSecsSinceEpoch())) {
        emit logLine(tr("Не удалось начать запись в %1: %2").arg(shown, writer.errorString()));
        writer.close();
        return false;
    }
    holdLock();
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

// Name and reason are read before the writer is closed, so the message describes the original
// error. Lock and timer are released before the signals, so listeners find the recorder idle.
void CaptureRecorder::fail()
{
    const QString shown = QDir::toNativeSeparators(QFileInfo(writer.fileName()).absoluteFilePath());
    const QString reason = writer.errorString();
    writer.close();
    releaseLock();
    flushTimer.stop();
    emit logLine(tr("Запись остановлена из-за ошибки записи в %1: %2 (в файле %3 байт)")
                         .arg(shown, reason).arg(writer.fileBytes()));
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

// Does nothing when no recording runs, so a repeated stop emits no signals.
void CaptureRecorder::finish(bool forReplay)
{
    if (!writer.isOpen())
        return;
    if (!writer.close()) {
        // The last buffered chunks did not reach the file.
        fail();
        return;
    }
    releaseLock();
    flushTimer.stop();
    emit sizeChanged(writer.size());
    const QString line = forReplay ? tr("Запись остановлена перед воспроизведением: %1, %2 байт принято, файл %3 байт")
                                   : tr("Запись остановлена: %1, %2 байт принято, файл %3 байт");
    emit logLine(line.arg(QDir::toNativeSeparators(QFileInfo(writer.fileName()).absoluteFilePath()))
                         .arg(writer.payloadBytes())
                         .arg(writer.size()));
    emit recordingChanged(false);
}

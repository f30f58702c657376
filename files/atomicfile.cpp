// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/atomicfile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// The text of the error the last system call reported; empty when it reported none.
QString systemReason(int code)
{
    return code ? QString::fromLocal8Bit(std::strerror(code)) : QString();
}

QString temporaryName(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString suffix = QString::number(QRandomGenerator::global()->generate() & 0xFFFFFF, 16);
    return info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() + QLatin1Char('.') + suffix);
}

} // namespace

AtomicFile::AtomicFile(const QString &fileName)
    : target(fileName)
{
}

AtomicFile::~AtomicFile()
{
    discard();
}

void AtomicFile::discard()
{
    if (!file.isOpen())
        return;
    file.close();
    QFile::remove(partName);
}

bool AtomicFile::fail(const QString &fallback)
{
    const int code = errno;
    failed = true;
    // Qt's text when it has one; the system's own where Qt has forgotten it.
    why = fallback;
    const QString system = systemReason(code);
    if ((why.isEmpty() || why == QLatin1String("Unknown error")) && !system.isEmpty())
        why = system;
    if (why.isEmpty())
        why = QStringLiteral("Unknown error");
    discard();
    return false;
}

bool AtomicFile::open()
{
    discard();
    failed = false;
    why.clear();
    claim = FileClaim(target);
    if (!claim.refusal().isEmpty()) {
        failed = true;
        why = claim.refusal();
        return false;
    }
    errno = 0;
#ifdef Q_OS_UNIX
    // Created here, never found: a name someone put a link or a FIFO under is not ours to open.
    // The mode is what the system's file mask leaves of rw for everyone, as for any new file.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = temporaryName(target);
        const int fd =
                ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return fail(QString());
        }
        partName = name;
        // Unbuffered: each write reaches the system at once and a refusal is seen with its reason.
        if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            ::unlink(QFile::encodeName(name).constData());
            return fail(file.errorString());
        }
        return true;
    }
    return fail(QString());
#else
    partName = temporaryName(target);
    file.setFileName(partName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    return true;
#endif
}

bool AtomicFile::write(const QByteArray &bytes)
{
    return write(bytes.constData(), bytes.size());
}

bool AtomicFile::write(const char *data, qint64 size)
{
    if (failed || !file.isOpen())
        return false;
    errno = 0;
    if (file.write(data, size) != size)
        return fail(file.errorString());
    return true;
}

bool AtomicFile::commit()
{
    if (failed || !file.isOpen()) {
        discard();
        return false;
    }
    errno = 0;
    if (syncing) {
        QString reason;
        if (!syncToDisk(file, &reason))
            return fail(reason);
    }
    file.close();
    QString reason;
    if (!claim.renameInto(partName, &reason)) {
        QFile::remove(partName);
        failed = true;
        why = reason;
        return false;
    }
    return true;
}

bool AtomicFile::syncToDisk(QFileDevice &file, QString *reason)
{
    if (!file.flush()) {
        *reason = file.errorString();
        return false;
    }
#ifdef Q_OS_UNIX
    // A disk that takes the bytes into its cache may still refuse them when it writes them out.
    if (::fsync(file.handle()) != 0) {
        *reason = systemReason(errno);
        return false;
    }
#endif
    return true;
}

bool AtomicFile::save(const QString &fileName, const QByteArray &bytes, QString *error)
{
    AtomicFile file(fileName);
    const bool saved = file.open() && file.write(bytes) && file.commit();
    if (!saved && error)
        *error = file.error();
    return saved;
}

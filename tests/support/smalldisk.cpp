// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/smalldisk.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "tests/support/filesizelimit.h"

namespace {

// True only for a normal end with exit code 0. The output is the program's standard error, which
// callers quote as the reason. A program that cannot be started takes the first branch, as
// waitForFinished() is false then too.
bool run(const QString &program, const QStringList &arguments, QString *output)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000)) {
        *output = program + QStringLiteral(" did not finish");
        return false;
    }
    *output = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// On failure nothing stays mounted, so the caller can fall back on another way with the same
// folder.
bool mountSmall(const QString &path, qint64 freeBytes, QString *why)
{
    if (::geteuid() != 0) {
        *why = QStringLiteral("mounting a small file system needs root");
        return false;
    }
    QString output;
    if (!run(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=64k", "tmpfs", path}, &output)) {
        *why = QStringLiteral("mount refused: ") + output;
        return false;
    }
    // Filled until the system refuses, then given back what is to stay free.
    QFile filler(QDir(path).filePath(QLatin1String(SmallDisk::fillerName)));
    // Unbuffered, so that a write reports the full disk itself and not a later flush.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *why = filler.errorString();
        run(QStringLiteral("umount"), {path}, &output);
        return false;
    }
    const QByteArray block(1024, 'x');
    while (filler.write(block) == block.size()) {
    }
    // With 65536 bytes filled and 8192 to stay free, the filler shrinks to 57344. Asking for more
    // than was filled empties it. tmpfs hands out whole pages, so only whole pages cut off become
    // free.
    filler.resize(qMax<qint64>(0, filler.size() - freeBytes));
    return true;
}

// The folder and every folder in it, writable by their owner or not.
void setWritable(const QString &path, bool writable)
{
    // The execute bit stays in both cases: without it the entries of a folder could not be
    // reached, not even to make them writable again.
    const QFile::Permissions readable = QFile::ReadOwner | QFile::ExeOwner;
    const QFile::Permissions permissions = writable ? readable | QFile::WriteOwner : readable;
    QFile::setPermissions(path, permissions);
    QDirIterator it(path, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        QFile::setPermissions(it.next(), permissions);
}

} // namespace

// Tries a real small file system first and falls back on a file-size limit, which bounds each file
// the process writes, not the folder's total. The mount's refusal is reported only if the limit
// fails too.
SmallDisk::SmallDisk(qint64 freeBytes)
{
    if (!folder.isValid()) {
        why = QStringLiteral("no temporary folder");
        return;
    }
    QString notMounted;
    mounted = mountSmall(folder.path(), freeBytes, &notMounted);
    if (mounted)
        return;
    limit = std::make_unique<FileSizeLimit>(rlim_t(freeBytes));
    if (!limit->isActive()) {
        limit.reset();
        why = notMounted + QStringLiteral("; no file-size limit either: ")
                + QString::fromLocal8Bit(std::strerror(errno));
    }
}

SmallDisk::~SmallDisk()
{
    // The limit holds for the whole process, so it is lifted before anything else is done.
    limit.reset();
    if (mounted) {
        QString output;
        run(QStringLiteral("umount"), {folder.path()}, &output);
    } else {
        setWritable(folder.path(), true); // for the folder's removal
    }
}

QString SmallDisk::reason() const
{
    // The two ways of running out fail with different errors, so the text depends on which one is
    // in force.
    return QString::fromLocal8Bit(std::strerror(mounted ? ENOSPC : EFBIG));
}

bool SmallDisk::makeReadOnly()
{
    if (mounted) {
        QString output;
        return run(QStringLiteral("mount"), {"-o", "remount,ro", folder.path()}, &output);
    }
    // Permission bits do not stop root, so without a mount of its own there is nothing to make
    // read-only here.
    if (::geteuid() == 0)
        return false;
    setWritable(folder.path(), false);
    // Judged by the effect on the folder, not by whether the permissions could be set.
    return !QFileInfo(folder.path()).isWritable();
}

QString SmallDisk::readOnlyReason() const
{
    return QString::fromLocal8Bit(std::strerror(mounted ? EROFS : EACCES));
}

QStringList SmallDisk::files() const
{
    QStringList names = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    // The filler belongs to this class and is not something the code under test left behind.
    names.removeAll(QLatin1String(fillerName));
    return names;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/fileclaim.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Guards the name of a file being saved. The constructor looks at the name once and keeps what it
// found: nothing, a regular file known by its device and inode, or a reason to refuse. At the end
// of the save renameInto compares the name with that record and moves the finished file there, or
// reports why not.
QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

FileClaim::FileClaim(const QString &fileName)
    : name(fileName)
{
#ifdef Q_OS_UNIX
    // lstat: the name itself, not what a link points at; and no open, which blocks on a FIFO.
    struct stat info;
    if (::lstat(QFile::encodeName(name).constData(), &info) != 0)
        return;
    present = true;
    // Device and inode together identify the file itself, so another file put under the same name
    // later is told apart.
    device = quint64(info.st_dev);
    inode = quint64(info.st_ino);
    if (S_ISLNK(info.st_mode))
        why = tr("это ссылка");
    else if (!S_ISREG(info.st_mode))
        why = tr("это не обычный файл");
#else
    const QFileInfo info(name);
    present = info.exists() || info.isSymLink();
    if (info.isSymLink())
        why = tr("это ссылка");
    else if (present && !info.isFile())
        why = tr("это не обычный файл");
#endif
}

QString FileClaim::refusalFor(const QString &fileName)
{
    return FileClaim(fileName).refusal();
}

bool FileClaim::renameInto(const QString &from, QString *reason) const
{
    if (!why.isEmpty()) {
        *reason = why;
        return false;
    }
    const QString appeared = tr("файл с этим именем появился, пока шло сохранение");
#ifdef Q_OS_UNIX
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(name);
    if (!present) {
#ifdef RENAME_NOREPLACE
        // The check and the rename are one step in the kernel, so no file can slip in between
        // them.
        if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno == EEXIST) {
            *reason = appeared;
            return false;
        }
        // These two codes mean that the kernel or the file system lacks this kind of rename, so
        // the link below is tried; other errors end the save.
        if (errno != EINVAL && errno != ENOSYS) {
            *reason = systemReason(errno);
            return false;
        }
#endif
        // A second name for the file is refused where one exists already, as the rename above.
        if (::link(source.constData(), target.constData()) == 0) {
            ::unlink(source.constData());
            return true;
        }
        if (errno == EEXIST) {
            *reason = appeared;
            return false;
        }
        // A file system without links (FAT): looked at just before the rename.
        struct stat info;
        if (::lstat(target.constData(), &info) == 0) {
            *reason = appeared;
            return false;
        }
    } else {
        struct stat info;
        // A name that has become free since the claim passes too, as there is nothing left to
        // lose.
        if (::lstat(target.constData(), &info) == 0
            && (quint64(info.st_dev) != device || quint64(info.st_ino) != inode || !S_ISREG(info.st_mode))) {
            *reason = appeared;
            return false;
        }
    }
    if (std::rename(source.constData(), target.constData()) == 0)
        return true;
    *reason = systemReason(errno);
    return false;
#else
    // QFile::rename does not overwrite, so the claimed file has to go first.
    if (present)
        QFile::remove(name);
    QFile file(from);
    if (file.rename(name))
        return true;
    *reason = QFileInfo::exists(name) ? appeared : file.errorString();
    return false;
#endif
}

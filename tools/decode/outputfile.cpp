// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/decode/outputfile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

OutputFile::OutputFile() = default;

OutputFile::~OutputFile()
{
    discard();
}

QString OutputFile::name() const
{
    return fileName.isEmpty() ? QStringLiteral("standard output") : fileName;
}

bool OutputFile::fail(int code)
{
    why = QString::fromLocal8Bit(std::strerror(code ? code : EIO));
    return false;
}

bool OutputFile::open(const QString &name)
{
    fileName = name;
    why.clear();
    fd = STDOUT_FILENO;
    if (fileName.isEmpty()) {
        struct stat st;
        // Appending (>>) writes at the end whatever the offset says.
        if (::fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode))
            startOffset =
                    (::fcntl(STDOUT_FILENO, F_GETFL) & O_APPEND) ? st.st_size : ::lseek(STDOUT_FILENO, 0, SEEK_CUR);
        return true;
    }
    const QFileInfo info(fileName);
    if (info.isDir())
        return fail(EISDIR);
    // A FIFO, a terminal or a device given by name (/dev/stdout too) is a stream, like standard output.
    if (info.exists() && !info.isFile()) {
        fd = ::open(QFile::encodeName(fileName).constData(), O_WRONLY | O_CLOEXEC);
        return fd >= 0 || fail(errno);
    }
    // Renaming over a link would replace the link, not the file it names; neither is touched.
    if (info.isSymLink()) {
        why = QStringLiteral("a symbolic link; name the file itself");
        return false;
    }
    // A name no file has: a .part left by a crash is someone's rows.
    for (int n = 1;; ++n) {
        part = fileName + QStringLiteral(".part") + (n > 1 ? QString::number(n) : QString());
        fd = ::open(QFile::encodeName(part).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return true;
        if (errno != EEXIST || n >= 1000) {
            const int code = errno;
            part.clear();
            return fail(code);
        }
    }
}

bool OutputFile::write(const char *data, size_t size)
{
    if (failed() || done || fd < 0)
        return false;
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool OutputFile::commit()
{
    if (done)
        return !failed();
    if (failed())
        return false;
    if (!part.isEmpty()) {
        // A disk that took the bytes into its cache may still refuse them when it writes them out.
        if (::fsync(fd) != 0 || ::close(fd) != 0) {
            fail(errno);
            discard();
            return false;
        }
        fd = -1;
        if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(fileName).constData()) != 0) {
            fail(errno);
            discard();
            return false;
        }
    } else if (fd != STDOUT_FILENO) {
        ::close(fd);
        fd = -1;
    }
    done = true;
    return true;
}

void OutputFile::discard()
{
    if (done)
        return;
    done = true;
    if (!part.isEmpty()) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        ::unlink(QFile::encodeName(part).constData());
        return;
    }
    if (fd >= 0 && fd != STDOUT_FILENO)
        ::close(fd);
    if (startOffset >= 0) {
        // A file that cannot be cut back keeps the rows that reached it; nothing more to do.
        const int cut = ::ftruncate(STDOUT_FILENO, off_t(startOffset));
        Q_UNUSED(cut)
    }
}

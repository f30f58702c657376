#include "outputfile.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "atomicfile.h"

OutputFile::OutputFile() = default;

OutputFile::~OutputFile() = default;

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
    if (fileName.isEmpty()) {
        struct stat st;
        // Appending (>>) writes at the end whatever the offset says.
        if (::fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode))
            startOffset =
                    (::fcntl(STDOUT_FILENO, F_GETFL) & O_APPEND) ? st.st_size : ::lseek(STDOUT_FILENO, 0, SEEK_CUR);
        return true;
    }
    // A FIFO, a terminal or a device given by name is a stream, like standard output.
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile() && !info.isDir()) {
        const int fd = ::open(QFile::encodeName(fileName).constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return fail(errno);
        if (::dup2(fd, STDOUT_FILENO) < 0) {
            const int code = errno;
            ::close(fd);
            return fail(code);
        }
        ::close(fd);
        return true;
    }
    file = std::make_unique<AtomicFile>(fileName);
    if (!file->open()) {
        why = file->error();
        return false;
    }
    return true;
}

bool OutputFile::write(const char *data, size_t size)
{
    if (failed() || done)
        return false;
    if (file) {
        if (!file->write(data, qint64(size))) {
            why = file->error();
            return false;
        }
        return true;
    }
    while (size > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, data, size);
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
    done = true;
    if (failed())
        return false;
    if (file && !file->commit()) {
        why = file->error();
        return false;
    }
    return true;
}

void OutputFile::discard()
{
    if (done)
        return;
    done = true;
    // AtomicFile removes its temporary file when it goes without a commit.
    file.reset();
    if (startOffset >= 0) {
        // A file that cannot be cut back keeps the rows that reached it; nothing more to do.
        const int cut = ::ftruncate(STDOUT_FILENO, off_t(startOffset));
        Q_UNUSED(cut)
    }
}

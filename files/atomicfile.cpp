#include "atomicfile.h"

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// The text of the error the last system call reported; empty when it reported none.
QString systemReason(int code)
{
    return code ? QString::fromLocal8Bit(std::strerror(code)) : QString();
}

} // namespace

AtomicFile::AtomicFile(const QString &fileName)
    : file(fileName)
{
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
    if (file.isOpen())
        file.cancelWriting();
    return false;
}

bool AtomicFile::open()
{
    failed = false;
    why.clear();
    errno = 0;
    // Unbuffered: each write reaches the system at once and a refusal is seen with its reason.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    return true;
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
        if (file.isOpen())
            file.cancelWriting();
        return false;
    }
    errno = 0;
#ifdef Q_OS_UNIX
    // A disk that takes the bytes into its cache may still refuse them when it writes them out.
    if (::fsync(file.handle()) != 0)
        return fail(QString());
#endif
    if (!file.commit()) {
        const QString qtReason = file.errorString();
        failed = true;
        const QString system = systemReason(errno);
        why = (qtReason.isEmpty() || qtReason == QLatin1String("Unknown error")) && !system.isEmpty() ? system
                                                                                                      : qtReason;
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

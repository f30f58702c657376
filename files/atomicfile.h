#ifndef ATOMICFILE_H
#define ATOMICFILE_H

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// A file written under a temporary name in its own folder and given its name only when every
// byte has reached the disk: a failed save leaves no file behind. error() is the system's reason
// ("No space left on device"), taken at the call that failed; QSaveFile's own text is lost when
// it closes, which made a full disk read "Unknown error".
class AtomicFile
{
public:
    explicit AtomicFile(const QString &fileName);

    bool open();
    // False once anything failed; later writes are ignored.
    bool write(const QByteArray &bytes);
    bool write(const char *data, qint64 size);
    // Flushes to the disk and renames; false, with no file left, when this or anything before failed.
    bool commit();
    QString error() const { return why; }

    // Puts an open file's bytes on the disk; false with the system's reason when the disk refuses.
    static bool syncToDisk(QFileDevice &file, QString *reason);

    // The whole of `bytes` as `fileName`; on failure no file is left and *error says why.
    static bool save(const QString &fileName, const QByteArray &bytes, QString *error);

private:
    bool fail(const QString &fallback);

    QSaveFile file;
    QString why;
    bool failed = false;
};

#endif // ATOMICFILE_H

#ifndef SMALLDISK_H
#define SMALLDISK_H

#include <QString>
#include <QTemporaryDir>

// A small file system of its own (a 64 KB tmpfs) for saves onto a full or read-only disk. Only
// root may mount it; elsewhere isValid() is false and error() says why, for QSKIP.
class SmallDisk
{
public:
    // Filled to leave about `freeBytes` free.
    explicit SmallDisk(qint64 freeBytes = 4096);
    ~SmallDisk();

    bool isValid() const { return mounted; }
    QString error() const { return why; }
    QString path() const { return folder.path(); }
    // The files in it besides the filler.
    QStringList files() const;
    // Mounted again read-only, with what is in it now.
    bool makeReadOnly();

    static constexpr const char *fillerName = ".filler";

private:
    QTemporaryDir folder;
    QString why;
    bool mounted = false;
};

#endif // SMALLDISK_H

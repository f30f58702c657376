// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SMALLDISK_H
#define SMALLDISK_H

#include <QString>
#include <QTemporaryDir>

#include <memory>

class FileSizeLimit;

// A disk about to be full, for saves that must fail without leaving a file. As root it is a file
// system of its own (a 64 KB tmpfs) filled to leave about `freeBytes`; where mounting is not
// allowed it is a plain temporary folder while this process may write no file larger than
// `freeBytes` (RLIMIT_FSIZE). Either way the save is refused part-way; reason() is the system's
// text for the refusal. The cases that use it guard against lost data and never skip: isValid()
// is false only when neither way works, and error() says why.
class SmallDisk
{
public:
    explicit SmallDisk(qint64 freeBytes = 4096);
    ~SmallDisk();

    bool isValid() const { return mounted || limit != nullptr; }
    // A file system of its own; false under the size limit, which refuses the program's private
    // copies in the temporary folder as well, often before the file on this disk.
    bool isFileSystem() const { return mounted; }
    QString error() const { return why; }
    QString path() const { return folder.path(); }
    // "No space left on device" on the small file system, "File too large" under the size limit.
    QString reason() const;
    // The files in it besides the filler.
    QStringList files() const;
    // Mounted again read-only, with what is in it now; without root the folder loses its write
    // permission instead (false as root, whom permissions do not stop).
    bool makeReadOnly();
    // "Read-only file system" or "Permission denied", as makeReadOnly() made it.
    QString readOnlyReason() const;

    static constexpr const char *fillerName = ".filler";

private:
    QTemporaryDir folder;
    QString why;
    std::unique_ptr<FileSizeLimit> limit;
    bool mounted = false;
};

#endif // SMALLDISK_H

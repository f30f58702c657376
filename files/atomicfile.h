// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ATOMICFILE_H
#define ATOMICFILE_H

#include <QByteArray>
#include <QFile>
#include <QString>

#include "files/fileclaim.h"

// A file written under a temporary name in its own folder and given its name only when every
// byte has reached the disk: a failed save leaves no file behind. The name is claimed when the
// file is opened (FileClaim): the save refuses a link, a FIFO, a device or a folder there, and
// never replaces a file that appeared under the name after it began. error() is the system's
// reason ("No space left on device"), taken at the call that failed.
class AtomicFile
{
public:
    explicit AtomicFile(const QString &fileName);
    ~AtomicFile();

    // Off: the bytes are left to the system's cache (a report rewritten every second must not
    // stall its thread on the disk).
    void setSyncToDisk(bool on) { syncing = on; }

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
    void discard();

    QString target;
    FileClaim claim;
    QFile file;
    QString partName;
    QString why;
    bool failed = false;
    bool syncing = true;
};

#endif // ATOMICFILE_H

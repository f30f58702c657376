// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FILECLAIM_H
#define FILECLAIM_H

#include <QCoreApplication>
#include <QString>

// What stands under the name a file is about to be saved as, looked at when the save begins, and
// the rename that ends the save. A save replaces only what was there when it began: a free name
// must still be free at the rename (a file that appeared meanwhile is someone else's and stays),
// and a file that was there (the save dialog asked about it) must still be that same file. Only
// a regular file is ever replaced: a link, a FIFO, a device or a folder under the name is left
// alone.
class FileClaim
{
    Q_DECLARE_TR_FUNCTIONS(FileClaim)

public:
    FileClaim() = default;
    explicit FileClaim(const QString &fileName);

    QString fileName() const { return name; }
    // Empty when the name may be written: nothing there, or a regular file. Otherwise why not.
    QString refusal() const { return why; }
    bool hadFile() const { return present; }

    // Gives the file `from` (in the same folder) the claimed name, by the rule above; false with
    // the reason when the name no longer holds what it held, or the system refuses.
    bool renameInto(const QString &from, QString *reason) const;

    // Why the file under `fileName` may not be written over (a link, not a regular file), or empty.
    static QString refusalFor(const QString &fileName);

private:
    QString name;
    QString why;
    bool present = false;
    quint64 device = 0;
    quint64 inode = 0;
};

#endif // FILECLAIM_H

// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer_ext/graphfile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QtEndian>

#include <cstring>

#include "files/atomicfile.h"

namespace {

// Stores plot points as binary records with a readable text table beside them, and reads the
// binary form back. A record starts with the slot number as a little-endian 32-bit integer,
// followed by key and value as 32-bit floats at offsets 4 and 8; read and write must agree on this
// layout. Reading fills a fresh store and returns it with a report. Writing builds both files
// under temporary names, syncs them to disk and only then renames them.
const QString partSuffix = QStringLiteral(".part");

QString shown(const QString &fileName)
{
    return QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
}

// Goes through an integer and memcpy because p need not be aligned for a float, and the bytes are
// little-endian whatever the host uses.
float floatAt(const uchar *p)
{
    const quint32 bits = qFromLittleEndian<quint32>(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void putFloat(float f, uchar *p)
{
    quint32 bits;
    std::memcpy(&bits, &f, sizeof bits);
    qToLittleEndian<quint32>(bits, p);
}

// Goes on after a short write, so that the error that stopped the file (a full disk, say) is the
// one reported rather than an unknown one.
bool writeAll(QFile &file, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        // Zero counts as failure too, otherwise a write that makes no progress would loop forever.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

// A refusal returns with failure set and an empty store. Once the bytes are in memory, bad records
// are counted and skipped instead of ending the load.
GraphFile::Loaded GraphFile::read(const QString &fileName)
{
    Loaded out;
    QFile file;
    const QFileInfo info(fileName);
    const QString path = shown(fileName);
    auto refuse = [&](const QString &why) {
        out.failure = why;
        out.report = tr("Graphs from %1: nothing loaded (%2); the plot is kept").arg(path, why);
        return out;
    };

    // Only a regular file has an end to read to: a device or a pipe would hold the window forever.
    if (!info.exists())
        return refuse(tr("no such file"));
    if (!info.isFile())
        return refuse(tr("not a regular file"));
    const qint64 size = info.size();
    if (size == 0)
        return refuse(tr("the file is empty"));
    // Tested before reading, so an oversized file is never taken into memory. The division drops
    // an incomplete tail, which does not count towards the limit.
    if (size / recordSize > maxPoints) {
        return refuse(tr("%1 records, more than the %2 points the plot holds").arg(size / recordSize).arg(maxPoints));
    }

    file.setFileName(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(file.errorString());
    // What was measured above is what is read, even if the file grows meanwhile.
    const QByteArray bytes = file.read(size);
    // Error state and text are taken before close, which can reset both.
    const bool readFailed = file.error() != QFileDevice::NoError;
    const QString readError = file.errorString();
    file.close();
    if (readFailed)
        return refuse(readError);

    // Counted from the bytes actually read, which may be fewer than were measured if the file
    // shrank.
    const qint64 whole = bytes.size() / recordSize;
    out.tailBytes = int(bytes.size() % recordSize);
    const auto *begin = reinterpret_cast<const uchar *>(bytes.constData());

    // A first pass counts the records of each slot so that its space is reserved once; slots 0, 1,
    // 0 give counts of 2 and 1. The number comes from the file, so it is range-checked before it
    // is used as an index.
    int perSlot[slotCount] = {};
    for (qint64 n = 0; n < whole; ++n) {
        const qint32 slot = qFromLittleEndian<qint32>(begin + n * recordSize);
        if (slot >= 0 && slot < slotCount)
            ++perSlot[slot];
    }
    for (int i = 0; i < slotCount; ++i)
        out.store.reserve(i, perSlot[i]);
    for (qint64 n = 0; n < whole; ++n) {
        const uchar *p = begin + n * recordSize;
        const qint32 slot = qFromLittleEndian<qint32>(p);
        if (slot < 0 || slot >= slotCount) {
            ++out.badSlots;
            continue;
        }
        out.store.addPointAtKey(slot, double(floatAt(p + 4)), double(floatAt(p + 8)));
        ++out.points;
    }

    // An incomplete tail counts as one record whatever its length: three bad slots and a 5-byte
    // tail make 4 skipped.
    const qint64 skipped = out.badSlots + (out.tailBytes ? 1 : 0);
    out.report = tr("Graphs from %1: %2 points loaded, %3 records skipped").arg(path).arg(out.points).arg(skipped);
    QStringList details;
    if (out.badSlots)
        details << tr("%1 with a slot outside 0..%2").arg(out.badSlots).arg(slotCount - 1);
    if (out.tailBytes)
        details << tr("an incomplete record of %1 bytes at the end").arg(out.tailBytes);
    if (!details.isEmpty())
        out.report += QStringLiteral(" (") + details.join(QStringLiteral(", ")) + QLatin1Char(')');
    // Also covers a file shorter than one record, which has a tail but nothing to load.
    if (out.points == 0) {
        out.failure = tr("no record with a slot in 0..%1").arg(slotCount - 1);
        out.report += tr("; the plot is kept");
    }
    return out;
}

GraphFile::Saved GraphFile::write(const GraphStore &store, const QString &header, const QString &txtPattern,
                                  const QString &binPattern, const QDateTime &when)
{
    Saved out;
    QFile txt;
    QFile bin;
    const QString stamp = when.toString(QStringLiteral("yyyy_MM_dd HH_mm_ss"));
    auto taken = [](const QString &name) { return QFileInfo::exists(name) || QFileInfo::exists(name + partSuffix); };
    // A second save within the same second gets the suffix _2 on both names, so a pair always
    // shares its stamp. If all 1000 tries are taken, the last names stay and the open or the
    // rename below fails.
    for (int n = 1; n <= 1000; ++n) {
        const QString s = n == 1 ? stamp : stamp + QStringLiteral("_%1").arg(n);
        out.txtName = txtPattern.arg(s);
        out.binName = binPattern.arg(s);
        if (!taken(out.txtName) && !taken(out.binName))
            break;
    }

    QString failedName;
    QString reason;
    // Keeps only the first failure. Later stages run only while failedName is empty, so control
    // falls through to the common cleanup.
    auto fail = [&](const QString &name, const QString &why) {
        if (failedName.isEmpty()) {
            failedName = name;
            reason = why;
        }
    };

    // Temporary names first: a save that stops half-way leaves nothing under a graph-file name.
    txt.setFileName(out.txtName + partSuffix);
    bin.setFileName(out.binName + partSuffix);
    // NewOnly makes the open fail rather than overwrite an existing file. Unbuffered brings a
    // write error out at the write itself, where it can be reported.
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered;
    const bool txtCreated = txt.open(mode);
    const bool binCreated = txtCreated && bin.open(mode);
    if (!txtCreated)
        fail(out.txtName, txt.errorString());
    else if (!binCreated)
        fail(out.binName, bin.errorString());

    if (failedName.isEmpty()) {
        // Lines are encoded by a text stream and go to the file one by one, as soon as each is complete.
        QBuffer encoded;
        encoded.open(QIODevice::WriteOnly);
        QTextStream text(&encoded);
        auto writeLine = [&](const QString &line) {
            text << line << '\n';
            text.flush();
            if (!writeAll(txt, encoded.data()))
                fail(out.txtName, txt.errorString());
            // Emptied and rewound together: without the seek the next line would be written at the
            // old position, behind a gap.
            encoded.buffer().clear();
            encoded.seek(0);
        };
        writeLine(header);
        writeLine(QStringLiteral("time; value;").repeated(slotCount));

        const int rows = store.longestSlot();

        QString line;
        QByteArray records;
        // Row n holds the nth point of each slot, so the points in a row need not share a time.
        // With slots of 3 and 1 points, the second row has a blank pair for the second slot, and
        // the binary file gets no record for it.
        for (int n = 0; n < rows && failedName.isEmpty(); ++n) {
            line.clear();
            records.clear();
            for (int i = 0; i < slotCount; ++i) {
                const QVector<double> &keys = store.keys(i);
                if (n >= keys.size()) {
                    line += QStringLiteral(" ; ;");
                    continue;
                }
                const double key = keys.at(n);
                const double value = store.values(i).at(n);
                // QString::number ignores the locale: always a point, never grouping.
                line += QString::number(key, 'f', 6) + QLatin1Char(';') + QString::number(value, 'f', 6)
                        + QLatin1Char(';');

                uchar record[recordSize];
                qToLittleEndian<qint32>(i, record);
                // Narrowed to float, so a reload is less exact than the store: 0.1 comes back as
                // about 0.1000000015.
                putFloat(float(key), record + 4);
                putFloat(float(value), record + 8);
                records.append(reinterpret_cast<const char *>(record), recordSize);
            }
            if (!writeAll(bin, records))
                fail(out.binName, bin.errorString());
            writeLine(line);
        }
    }
    // The contents must reach the disk before the renames, or a crash could leave a final name on
    // an incomplete file.
    if (failedName.isEmpty()) {
        QString why;
        if (!AtomicFile::syncToDisk(txt, &why))
            fail(out.txtName, why);
        else if (!AtomicFile::syncToDisk(bin, &why))
            fail(out.binName, why);
    }
    // Closed on the failure path as well, since Windows does not remove a file that is still held
    // open here.
    txt.close();
    bin.close();

    // QFile::rename fails if the target exists, so a file that took the name in the meantime is
    // kept.
    if (failedName.isEmpty() && !txt.rename(out.txtName))
        fail(out.txtName, txt.errorString());
    if (failedName.isEmpty() && !bin.rename(out.binName)) {
        fail(out.binName, bin.errorString());
        QFile::remove(out.txtName); // renamed a moment ago: the pair is incomplete without the other
    }

    // After a failed second rename the text file's temporary name is already gone, and removing it
    // does nothing.
    if (!failedName.isEmpty()) {
        // Only the files this save created are removed, never one of an earlier save.
        if (txtCreated)
            QFile::remove(out.txtName + partSuffix);
        if (binCreated)
            QFile::remove(out.binName + partSuffix);
        out.report = tr("Ошибка: графики не сохранены: %1: %2").arg(shown(failedName), reason);
        return out;
    }
    out.ok = true;
    out.report = tr("Графики сохранены: %1, %2").arg(shown(out.txtName), shown(out.binName));
    return out;
}

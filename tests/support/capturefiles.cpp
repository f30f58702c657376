// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/capturefiles.h"

#include <QDateTime>
#include <QRandomGenerator>

#include "capture/capturereader.h"
#include "capture/capturewriter.h"

namespace CaptureFiles {

// Refills one buffer of the largest record size for each chunk. The seed is fixed, so the noise is
// the same on each run, while the start time is the current clock.
bool writeNoise(const QString &file, int chunks, QString *error)
{
    CaptureWriter writer;
    if (!writer.open(file, QDateTime::currentMSecsSinceEpoch())) {
        *error = QStringLiteral("cannot open ") + file;
        return false;
    }
    QRandomGenerator random(26);
    QByteArray chunk(int(CaptureReader::maxRecordBytes), '\0');
    for (int i = 0; i < chunks; ++i) {
        random.fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
        // Widened before multiplying, so the time in microseconds cannot overflow an int; chunk 5
        // is at 5000.
        if (!writer.write(qint64(i) * 1000, chunk)) {
            *error = QStringLiteral("cannot write chunk %1 of %2").arg(i).arg(file);
            return false;
        }
    }
    if (!writer.close()) {
        *error = QStringLiteral("cannot close ") + file;
        return false;
    }
    return true;
}

bool writeEvenly(const QString &file, qint64 startMs, qint64 stepMicros, const QList<QByteArray> &frames,
                 QString *error)
{
    CaptureWriter writer;
    if (!writer.open(file, startMs)) {
        *error = QStringLiteral("cannot open ") + file;
        return false;
    }
    for (int i = 0; i < frames.size(); ++i) {
        if (!writer.write(i * stepMicros, frames.at(i))) {
            *error = QStringLiteral("cannot write record %1 of %2").arg(i).arg(file);
            return false;
        }
    }
    if (!writer.close()) {
        *error = QStringLiteral("cannot close ") + file;
        return false;
    }
    return true;
}

// Counts `bytes` down as chunks are copied. Asking for 1000 from chunks of 400 writes 400, 400 and
// 200, and `lastMicros` is the third chunk's time. With `bytes` at zero no record is written and
// `lastMicros` keeps its old value.
bool writeBeginning(const QString &from, qint64 bytes, const QString &to, qint64 *lastMicros, QString *error)
{
    CaptureReader reader;
    CaptureWriter writer;
    // The reader must open first: the copy takes its start time from it, and a source that fails
    // to open leaves `to` unopened.
    if (!reader.open(from) || !writer.open(to, reader.startMsecsSinceEpoch())) {
        *error = QStringLiteral("cannot copy %1 to %2").arg(from, to);
        return false;
    }
    CaptureReader::Record record;
    while (bytes > 0 && reader.next(&record)) {
        const QByteArray part = record.bytes.left(int(qMin<qint64>(bytes, record.bytes.size())));
        if (!writer.write(record.micros, part)) {
            *error = QStringLiteral("cannot write to ") + to;
            return false;
        }
        bytes -= part.size();
        *lastMicros = record.micros;
    }
    // The records ran out first; what is left in `bytes` is the shortfall the message reports.
    if (bytes > 0) {
        *error = QStringLiteral("%1 holds %2 bytes fewer than asked").arg(from).arg(bytes);
        return false;
    }
    if (!writer.close()) {
        *error = QStringLiteral("cannot close ") + to;
        return false;
    }
    return true;
}

} // namespace CaptureFiles

// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CAPTUREFILES_H
#define CAPTUREFILES_H

#include <QByteArray>
#include <QList>
#include <QString>

// Recordings the replay tests build. Each returns false, with the reason in `error`, when the file
// could not be written.
namespace CaptureFiles {

// `chunks` records of a megabyte of random bytes (the largest a record may hold), a millisecond apart.
bool writeNoise(const QString &file, int chunks, QString *error);

// One record per frame, `stepMicros` apart from the first, the recording starting at `startMs`.
bool writeEvenly(const QString &file, qint64 startMs, qint64 stepMicros, const QList<QByteArray> &frames,
                 QString *error);

// The first `bytes` bytes of the recording `from`, cut into its chunks as there (the last one may
// be cut short); `lastMicros` gets the time of the last chunk written.
bool writeBeginning(const QString &from, qint64 bytes, const QString &to, qint64 *lastMicros, QString *error);

} // namespace CaptureFiles

#endif // CAPTUREFILES_H

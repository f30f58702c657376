// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CAPTUREINDEX_H
#define CAPTUREINDEX_H

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>

#include "capture/capturereader.h"
#include "capture/capturescanner.h"

// A recording read once from end to end: the places a replay can start from (file offset, time,
// totals and the program's state there) and the marks of trouble, so that a seek reads only the
// records it needs. Built in any thread (build() only reads the file); read-only afterwards.
// A place is kept every checkpointBytes of the file at most and a mark takes 8 bytes; where the
// places and the line's trouble would take more than memoryShare of the file, marks of a kind less
// than a second apart are merged: the index stays under 2 % of the file's size.
class CaptureIndex
{
public:
    static constexpr qint64 checkpointBytes = 32 * 1024;
    static constexpr qint64 gapMicros = 1000000;
    static constexpr double memoryShare = 0.019;

    struct Checkpoint
    {
        qint64 offset = CaptureReader::headerBytes; // of the first record after it
        qint64 records = 0;                         // before it
        qint64 lastMicros = 0;                      // of the record before it
        CaptureScanner::Counts counts;              // up to it
        QByteArray state;                           // the program's, see CaptureScanner::state()
    };

    struct Mark
    {
        qint64 micros = 0;
        qint32 count = 0; // troubles of the kind in the record, or a gap's length in ms
        CaptureScanner::Trouble kind = CaptureScanner::ChecksumError;
    };

    // Reads the whole file through `scanner`. `progress` gets 0..1000 now and then and may
    // return false to stop early (the index is then not usable). False when the file is not a
    // capture; a damaged one is indexed up to its damage, which becomes a mark.
    bool build(const QString &fileName, CaptureScanner &scanner, const std::function<bool(int)> &progress = {});

    bool isUsable() const { return usable; }
    QString fileName() const { return name; }
    QString errorString() const { return error; }
    qint64 fileSize() const { return size; }
    qint64 startMsecsSinceEpoch() const { return startMs; }
    qint64 records() const { return recordCount; }
    // Times of the first and the last whole record, in µs since time 0.
    qint64 firstMicros() const { return first; }
    qint64 lastMicros() const { return last; }
    // Where the reading stopped: CaptureReader::Ok, or the damage.
    CaptureReader::Status endStatus() const { return status; }
    CaptureScanner::Counts totals() const { return total; }

    const QVector<Checkpoint> &checkpoints() const { return places; }
    // The last checkpoint whose records all lie before `micros` (the first one at the least).
    int checkpointBefore(qint64 micros) const;
    int markCount() const { return troubles.size(); }
    // Whether marks less than a second apart were merged to keep within the memory.
    bool marksMerged() const { return merged; }
    Mark mark(int i) const;
    // The first mark after `micros`, or the last before it; -1 if there is none.
    int nextMark(qint64 micros) const;
    int previousMark(qint64 micros) const;

    // Bytes the index holds in memory.
    qint64 memoryBytes() const;

private:
    void addMark(qint64 micros, CaptureScanner::Trouble kind, int count);
    static qint64 placeBytes(const Checkpoint &place);

    bool usable = false;
    bool merged = false;
    QString name;
    QString error;
    qint64 size = 0;
    qint64 startMs = 0;
    qint64 recordCount = 0;
    qint64 first = 0;
    qint64 last = 0;
    CaptureReader::Status status = CaptureReader::Ok;
    CaptureScanner::Counts total;
    QVector<Checkpoint> places;
    qint64 placesMemory = 0;
    // Packed: 40 bits of µs (12 days), 4 bits of kind, 20 bits of count.
    QVector<quint64> troubles;
};

#endif // CAPTUREINDEX_H

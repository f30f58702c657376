// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CAPTURESCANNER_H
#define CAPTURESCANNER_H

#include <QByteArray>
#include <QtGlobal>

#include <functional>

// What a program reads from a recording while its index is built (CaptureIndex): the trouble of
// the line, the totals its status line counts, and the places where its window can begin decoding
// afresh and still show what a replay from the start would show there. Each program has its own.
class CaptureScanner
{
public:
    enum Trouble : quint8 {
        ChecksumError,
        EndSequenceError,
        IncompleteMeasurement,
        Resync,
        // Arrival times further apart than CaptureIndex::gapMicros; the mark's count is the
        // gap in milliseconds.
        Gap,
        // The recording ends in a damaged record.
        Damage,
        TroubleKinds
    };

    // Totals since the recording's start, as the window's status line counts them.
    struct Counts
    {
        qint64 bytes = 0;
        qint64 frames = 0;
        qint64 crcErrors = 0;
        qint64 endErrors = 0;
        qint64 resyncs = 0;
    };

    using Mark = std::function<void(Trouble kind)>;

    virtual ~CaptureScanner() = default;

    // The recording's time 0 on the wall clock, before the first record.
    virtual void begin(qint64 startMs) { Q_UNUSED(startMs) }
    // One record, with its time in µs since time 0.
    virtual void feed(const QByteArray &bytes, qint64 micros, const Mark &mark) = 0;
    // Whether a window that resets its decoding here, takes on state() and goes on, shows what
    // one that decoded everything before shows.
    virtual bool restartable() const = 0;
    // What the window takes on at such a place; its meaning is the program's.
    virtual QByteArray state() const = 0;
    virtual Counts counts() const = 0;
    // Goes on from a checkpoint: takes on its state() as a fresh scanner.
    virtual void resume(const QByteArray &state) { Q_UNUSED(state) }
    // What the last feed() completed of the program's steps: measurements or records.
    virtual int stepsInLastFeed() const = 0;
};

#endif // CAPTURESCANNER_H

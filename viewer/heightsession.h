// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef HEIGHTSESSION_H
#define HEIGHTSESSION_H

#include <QByteArray>
#include <QObject>
#include <QVector>

#include <functional>

#include "serial/linkcounters.h"
#include "viewer/heightdecoder.h"
#include "viewer/sweepstore.h"

class HeightFeed;

// What the window has taken from its source: the current and the previous sweep, the counts of
// bytes, records and resyncs, and the clock that stamps each record once. The window's on_logRx
// hands it the chunks, which it decodes; the plot, the label and the CSV export read what it holds.
class HeightSession : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<qint64()>;

    // A record as the session filed it: its height, its time (ms since the epoch), its key in the
    // sweep, and whether it began a new sweep.
    struct Height
    {
        float metres = 0;
        qint64 timeMs = 0;
        double key = 0;
        bool sweepEnded = false;
    };

    explicit HeightSession(int sweepPoints, QObject *parent = nullptr);

    // A chunk and its arrival (µs, as HeightDecoder::feedArrived): the records it completes, in
    // stream order, stamped together (they arrived together) and filed in the sweep.
    QVector<Height> take(const QByteArray &chunk, qint64 arrivalMicros);
    // The end of a replay: a record that ends exactly there comes as heightAfterPause.
    void flush();
    // Off while a recording is replayed: its own pauses close the records then.
    void setPauseTimer(bool on);
    // Another source: a record it had begun is forgotten; the totals stay.
    void forgetPartialRecord();
    // Decoder and sweeps as new.
    void reset();
    // A replay that starts within its recording: the decoder as it stood there, the sweep going
    // on at record `sweepPosition`.
    void startWithin(const HeightDecoder::State &state, int sweepPosition);

    // The clock of the live link: the wall clock, or the caller's when given (tests).
    void setLiveClock(Clock clock);
    // A replay's clock, followed until useLiveClock().
    void followReplay(Clock clock);
    void useLiveClock();

    SweepStore &sweeps() { return store; }
    const SweepStore &sweeps() const { return store; }
    // Totals since the window opened: bytes taken, records, resyncs.
    const LinkCounters &counters() const { return counts; }
    const HeightFeed *feed() const { return heights; }

signals:
    // A record confirmed by the pause after it (or by flush()), filed like those of take().
    void heightAfterPause(HeightSession::Height height);
    // At most once a second: resyncs since the last report, and the total.
    void resyncReport(int recent, qint64 total);

private:
    Height file(float metres, qint64 timeMs);

    HeightFeed *heights = nullptr;
    SweepStore store;
    LinkCounters counts;
    Clock liveClock;
    Clock clock;
    bool replaying = false;
};

Q_DECLARE_METATYPE(HeightSession::Height)

#endif // HEIGHTSESSION_H

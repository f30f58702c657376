// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TRACKERSESSION_H
#define TRACKERSESSION_H

#include <QVector>

#include <functional>

#include "viewer_ext/graphstore.h"
#include "viewer_ext/lastmeasurement.h"
#include "viewer_ext/plotsession.h"

// What the window has taken from its source: the points of the plot's 20 slots, the measurement
// and the result the CSV export adds, when the plot starts over, and the clock that stamps each
// record once. The plot draws from this store (and files the points it is given in it); the CSV
// export and the graph files read it. The window feeds it the front object's signals.
class TrackerSession
{
public:
    using Clock = std::function<qint64()>;

    // A record's time (ms since the epoch), and whether the plot starts over at it.
    struct Stamp
    {
        qint64 ms = 0;
        bool startsOver = false;
    };

    explicit TrackerSession(qint64 pointLimit);

    // The clock of the live link: the wall clock, or one of the caller's when given (tests).
    void setLiveClock(Clock clock);
    // A replay's clock, followed until useLiveClock().
    void followReplay(Clock clock);
    void useLiveClock();
    qint64 now() const { return clock(); }

    // The stream's events, each stamped once: a header, its objects (the first `size` count), a
    // result.
    qint64 header();
    Stamp objects(const QVector<int> &id, const QVector<float> &r, const QVector<float> &v, const QVector<float> &snr,
                  int size);
    Stamp result(int id, float r, float v, float snr);

    // Another source: its first result starts the plot over.
    void turnToSource() { plot.disarm(); }
    // The plot was emptied at `ms`.
    void startedOver(qint64 ms) { plot.restarted(ms); }
    // Takes on a start made at `ms` by an earlier reading of the same stream.
    void resume(qint64 ms) { plot.resume(ms); }

    GraphStore &points() { return store; }
    const GraphStore &points() const { return store; }
    const LastMeasurement &measurement() const { return last; }
    const PlotSession &plotSession() const { return plot; }

private:
    Clock liveClock;
    Clock clock;
    bool replaying = false;
    GraphStore store;
    LastMeasurement last;
    PlotSession plot;
};

#endif // TRACKERSESSION_H

// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PLOTSESSION_H
#define PLOTSESSION_H

#include <QtGlobal>

// When the time plot starts over: at the first result after start-up and after each connect
// request or replay, when a result comes more than ten minutes after the last start, and before
// the store of points would pass its limit. Object lists never start a plot of their own accord,
// only to keep within the limit.
class PlotSession
{
public:
    static constexpr qint64 resetMs = 600000;

    explicit PlotSession(qint64 pointLimit);

    // A connect request or a replay: the next result starts the plot again.
    void disarm() { armed = false; }
    // Takes on a start made at `timeRefMs` by an earlier reading of the same stream.
    void resume(qint64 timeRefMs)
    {
        armed = true;
        timeRef = timeRefMs;
    }

    // A result arriving at `nowMs` with `points` in the plot: true when it starts the plot over
    // (the caller empties the plot and calls restarted()). The first one arms the time base.
    bool takeResult(qint64 nowMs, qint64 points);
    // Whether `count` more object points would pass the limit.
    bool objectsStartOver(qint64 points, qint64 count) const { return points + count > limit; }

    // The plot was emptied at `nowMs`.
    void restarted(qint64 nowMs) { timeRef = nowMs; }

    // Whether the time base is armed, and the time of the last start (ms since the epoch).
    bool plotStarted() const { return armed; }
    qint64 plotTimeRef() const { return timeRef; }
    qint64 pointLimit() const { return limit; }

private:
    qint64 limit;
    bool armed = false;
    qint64 timeRef = 0;
};

#endif // PLOTSESSION_H

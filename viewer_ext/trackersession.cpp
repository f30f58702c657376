// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer_ext/trackersession.h"

#include <QDateTime>

// Gives each stream event one reading of the current clock and hands the record to the last
// measurement under that time. For objects and results the plot session also decides, from the
// points already stored, whether the plot starts over. Nothing is emptied here: the stamp only
// tells the caller.
TrackerSession::TrackerSession(qint64 pointLimit)
    : plot(pointLimit)
{
    setLiveClock({});
}

void TrackerSession::setLiveClock(Clock c)
{
    if (!c)
        c = [] { return QDateTime::currentMSecsSinceEpoch(); };
    liveClock = std::move(c);
    // During a replay the new live clock is only kept; useLiveClock() puts it to use.
    if (!replaying)
        clock = liveClock;
}

void TrackerSession::followReplay(Clock c)
{
    clock = std::move(c);
    replaying = true;
}

void TrackerSession::useLiveClock()
{
    clock = liveClock;
    replaying = false;
}

qint64 TrackerSession::header()
{
    const qint64 ms = now();
    last.header(ms);
    return ms;
}

TrackerSession::Stamp TrackerSession::objects(const QVector<int> &id, const QVector<float> &r, const QVector<float> &v,
                                              const QVector<float> &snr, int size)
{
    Stamp at;
    at.ms = now();
    // Object lists never start a plot of their own accord, only to keep within the limit.
    at.startsOver = plot.objectsStartOver(store.pointCount(), size);
    last.objects(at.ms, id, r, v, snr, size);
    return at;
}

TrackerSession::Stamp TrackerSession::result(int id, float r, float v, float snr)
{
    Stamp at;
    at.ms = now();
    at.startsOver = plot.takeResult(at.ms, store.pointCount());
    last.result(at.ms, id, r, v, snr);
    return at;
}

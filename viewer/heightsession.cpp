// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/heightsession.h"

#include <QDateTime>

#include "viewer/heightfeed.h"

// Records reach the sweep store by two routes that meet in file(): take() returns those a chunk
// completes, and one confirmed by a pause is signalled. Both take their time from `clock`. It
// holds the live clock or a replay's, as followReplay() and useLiveClock() switch it.
HeightSession::HeightSession(int sweepPoints, QObject *parent)
    : QObject(parent)
    , heights(new HeightFeed(this))
    , store(sweepPoints)
{
    qRegisterMetaType<HeightSession::Height>();
    setLiveClock({});
    // The record count is refreshed before the signal, so a slot that reads counters() finds this
    // record included.
    connect(heights, &HeightFeed::heightAfterPause, this, [this](float metres) {
        const Height height = file(metres, clock());
        counts.frames = heights->records();
        emit heightAfterPause(height);
    });
    connect(heights, &HeightFeed::resyncReport, this, &HeightSession::resyncReport);
}

QVector<HeightSession::Height> HeightSession::take(const QByteArray &chunk, qint64 arrivalMicros)
{
    counts.bytes += chunk.size();
    const QVector<float> completed = heights->feed(chunk, arrivalMicros);
    QVector<Height> filed;
    if (!completed.isEmpty()) {
        filed.reserve(completed.size());
        const qint64 timeMs = clock();
        for (float metres : completed)
            filed << file(metres, timeMs);
    }
    counts.frames = heights->records();
    counts.resyncs = heights->resyncs();
    return filed;
}

HeightSession::Height HeightSession::file(float metres, qint64 timeMs)
{
    Height height;
    height.metres = metres;
    height.timeMs = timeMs;
    height.key = store.add(double(metres), timeMs, &height.sweepEnded);
    return height;
}

void HeightSession::flush()
{
    heights->flush();
}

void HeightSession::setPauseTimer(bool on)
{
    heights->setPauseTimer(on);
}

void HeightSession::forgetPartialRecord()
{
    heights->reset();
}

// The counts, the clock and the pause timer stay as they were; a caller that changes to a replay
// sets the last two itself.
void HeightSession::reset()
{
    heights->reset();
    store.clear();
}

void HeightSession::startWithin(const HeightDecoder::State &state, int sweepPosition)
{
    heights->restore(state);
    store.clear(sweepPosition);
}

void HeightSession::setLiveClock(Clock c)
{
    if (!c)
        c = [] { return QDateTime::currentMSecsSinceEpoch(); };
    liveClock = std::move(c);
    // During a replay the new live clock is only stored, and useLiveClock() puts it into force.
    if (!replaying)
        clock = liveClock;
}

void HeightSession::followReplay(Clock c)
{
    clock = std::move(c);
    replaying = true;
}

void HeightSession::useLiveClock()
{
    clock = liveClock;
    replaying = false;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/heightfeed.h"

// Passes chunks to the decoder, which calls back into recordDecoded() and resynced() before feed()
// returns. Whether `fed` is set decides if a height joins the returned vector or leaves as a
// signal. Bytes still held after a chunk arm the settle timer, whose timeout closes the last
// record.
HeightFeed::HeightFeed(QObject *parent)
    : QObject(parent)
{
    settle.setSingleShot(true);
    settle.setInterval(settleMs);
    connect(&settle, &QTimer::timeout, this, &HeightFeed::flush);
    reportLater.setSingleShot(true);
    // A coarse timer may fire up to 5% early, which would report twice within a second.
    reportLater.setTimerType(Qt::PreciseTimer);
    connect(&reportLater, &QTimer::timeout, this, &HeightFeed::reportResyncs);
}

QVector<float> HeightFeed::feed(const QByteArray &chunk, qint64 arrivalMicros)
{
    QVector<float> heights;
    if (chunk.isEmpty())
        return heights;
    // Points at a local, so it must be null again before this returns.
    fed = &heights;
    decoder.feedArrived(chunk.constData(), chunk.size(), arrivalMicros, *this);
    fed = nullptr;
    if (decoder.hasPending() && pauseTimer)
        settle.start();
    else
        settle.stop();
    return heights;
}

void HeightFeed::setPauseTimer(bool on)
{
    pauseTimer = on;
    if (!on)
        settle.stop();
}

void HeightFeed::flush()
{
    settle.stop();
    decoder.flush(*this);
}

void HeightFeed::reset()
{
    settle.stop();
    decoder.reset();
}

void HeightFeed::restore(const HeightDecoder::State &state)
{
    settle.stop();
    decoder.restore(state);
}

void HeightFeed::recordDecoded(float metres)
{
    if (fed)
        fed->append(metres);
    else
        emit heightAfterPause(metres);
}

void HeightFeed::resynced()
{
    ++unreported;
    // The first resync is reported at once. One that comes 300 ms after a report starts the timer
    // for the remaining 700 ms, and others until then only raise the count.
    if (!sinceReport.isValid() || sinceReport.elapsed() >= resyncReportMs)
        reportResyncs();
    else if (!reportLater.isActive())
        reportLater.start(int(resyncReportMs - sinceReport.elapsed()));
}

void HeightFeed::reportResyncs()
{
    if (unreported == 0)
        return;
    sinceReport.start();
    const int recent = unreported;
    unreported = 0;
    emit resyncReport(recent, decoder.resyncs());
}

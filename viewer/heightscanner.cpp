// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/heightscanner.h"

#include <QDataStream>
#include <QIODevice>

// Counts a recording's bytes, records and resyncs by running its chunks through a decoder, and
// turns a decoder's state into bytes and back, for which both directions must stream the same four
// fields in the same order.
QByteArray HeightScanner::toBytes(const HeightDecoder::State &state)
{
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream << state.pending << state.hunting << state.aligned << state.lastArrivalMicros;
    return out;
}

HeightDecoder::State HeightScanner::fromBytes(const QByteArray &bytes)
{
    HeightDecoder::State state;
    QDataStream stream(bytes);
    stream >> state.pending >> state.hunting >> state.aligned >> state.lastArrivalMicros;
    // Empty or truncated bytes give a fresh decoder, not a half-read state.
    if (stream.status() != QDataStream::Ok)
        return HeightDecoder::State();
    return state;
}

void HeightScanner::feed(const QByteArray &chunk, qint64 micros, const Mark &mark)
{
    // The decoder reports resyncs only from within feedArrived(), so the borrowed callback need
    // not outlive this call.
    marking = &mark;
    lastFeedRecords = 0;
    bytes += chunk.size();
    decoder.feedArrived(chunk.constData(), chunk.size(), micros, *this);
    marking = nullptr;
}

CaptureScanner::Counts HeightScanner::counts() const
{
    Counts c;
    c.bytes = bytes;
    c.frames = decoder.records();
    c.resyncs = decoder.resyncs();
    return c;
}

void HeightScanner::recordDecoded(float)
{
    ++lastFeedRecords;
}

void HeightScanner::resynced()
{
    (*marking)(Resync);
}

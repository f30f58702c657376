// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer_ext/trackerscanner.h"

#include <QDataStream>
#include <QIODevice>

#include <limits>

#include "viewer_ext/serialtop.h"

QByteArray TrackerScanner::State::toBytes() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << plotStarted << plotTimeRef << lastHeaderMicros << lastResultMicros;
    return bytes;
}

TrackerScanner::State TrackerScanner::State::fromBytes(const QByteArray &bytes)
{
    State s;
    QDataStream in(bytes);
    in >> s.plotStarted >> s.plotTimeRef >> s.lastHeaderMicros >> s.lastResultMicros;
    if (in.status() != QDataStream::Ok)
        return State();
    return s;
}

// No point limit: a recording's times are those of a real line, which cannot bring the plot's
// limit within its ten minutes.
TrackerScanner::TrackerScanner()
    : session(std::numeric_limits<qint64>::max())
{
}

void TrackerScanner::begin(qint64 start)
{
    startMs = start;
}

void TrackerScanner::feed(const QByteArray &bytes, qint64 at, const Mark &mark)
{
    micros = at;
    marking = &mark;
    lastFeedResults = 0;
    totals.bytes += bytes.size();
    decoder.feed(bytes, *this);
    marking = nullptr;
}

bool TrackerScanner::restartable() const
{
    // The front object reset for a replay holds no measurement; one that closed its last one
    // whole shows the same from the next frame on.
    return decoder.bufferedBytes() == 0 && (!headerSeen || (objCount == objTotal && extraObjects == 0));
}

void TrackerScanner::candidateFailed(TrackerFrameDecoder::Failure failure, const uchar *)
{
    if (failure == TrackerFrameDecoder::Failure::EndSequence) {
        ++totals.endErrors;
        (*marking)(EndSequenceError);
    } else {
        ++totals.crcErrors;
        (*marking)(ChecksumError);
    }
}

void TrackerScanner::frameDecoded(const uchar *f)
{
    ++totals.frames;
    const quint16 id = TrackerFrameDecoder::messageId(f);
    if (id == TrackerFrameDecoder::idHeader) {
        if (headerSeen && objCount < objTotal)
            (*marking)(IncompleteMeasurement);
        extraObjects = 0;
        headerSeen = true;
        objCount = 0;
        objTotal = f[4];
        now.lastHeaderMicros = micros;
    } else if (id == TrackerFrameDecoder::idObject) {
        if (objCount >= objTotal)
            ++extraObjects;
        if (objCount < SerialTop::maxObjects)
            ++objCount;
    } else if (id == TrackerFrameDecoder::idResult) {
        ++lastFeedResults;
        const qint64 nowMs = startMs + micros / 1000;
        if (session.takeResult(nowMs, 0))
            session.restarted(nowMs);
        now.plotStarted = true;
        now.plotTimeRef = session.plotTimeRef();
        now.lastResultMicros = micros;
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TRACKEREVENTLOG_H
#define TRACKEREVENTLOG_H

#include <QByteArray>

#include "viewer_ext/trackerframedecoder.h"

// What the streaming decoder reports, in the reference scan's notation; a frame passed on as
// decoded that is not valid is written 'X', so that it can never match.
class TrackerEventLog : public TrackerFrameDecoder::Sink
{
public:
    QByteArray events;

    void frameDecoded(const uchar *frame) override { add(TrackerFrameDecoder::isValid(frame) ? 'F' : 'X', frame); }
    void candidateFailed(TrackerFrameDecoder::Failure failure, const uchar *candidate) override
    {
        add(failure == TrackerFrameDecoder::Failure::EndSequence ? 'E' : 'C', candidate);
    }

private:
    void add(char kind, const uchar *bytes)
    {
        events.append(kind);
        events.append(reinterpret_cast<const char *>(bytes), TrackerFrameDecoder::frameSize);
    }
};

#endif // TRACKEREVENTLOG_H

#ifndef TRACKERREFERENCE_H
#define TRACKERREFERENCE_H

#include <QByteArray>

#include "trackerframedecoder.h"

// The plainest reading of a whole tracker stream, to hold the streaming decoder against: at each
// position from left to right, a valid frame (AA AA, 55 55 at its end, checksum) is taken whole
// and the scan goes on after it; otherwise a complete candidate starting with AA AA is noted as
// failed (end sequence before checksum) and the scan moves on one byte. The result lists the
// events in order: 'F' and the frame's 14 bytes, or 'E' / 'C' and the failed candidate's bytes.
QByteArray trackerReferenceScan(const QByteArray &stream);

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

#endif // TRACKERREFERENCE_H

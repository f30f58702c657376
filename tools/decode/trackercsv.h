// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TRACKERCSV_H
#define TRACKERCSV_H

#include "tools/decode/csvout.h"
#include "viewer_ext/trackerframedecoder.h"

// One CSV row per frame the tracker decoder finds (header, object, result or an unknown
// identifier) and, when asked, one per failed candidate; counts what it wrote.
class TrackerCsv : public TrackerFrameDecoder::Sink
{
public:
    TrackerCsv(CsvOut &out, bool withFailures);

    void frameDecoded(const uchar *frame) override;
    void candidateFailed(TrackerFrameDecoder::Failure failure, const uchar *candidate) override;

    qint64 frames() const { return frameCount; }
    qint64 endErrors() const { return endErrorCount; }
    qint64 crcErrors() const { return crcErrorCount; }

private:
    CsvOut &out;
    bool withFailures = false;
    qint64 frameCount = 0;
    qint64 endErrorCount = 0;
    qint64 crcErrorCount = 0;
};

#endif // TRACKERCSV_H

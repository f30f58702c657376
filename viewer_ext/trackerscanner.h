// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TRACKERSCANNER_H
#define TRACKERSCANNER_H

#include <QByteArray>

#include "capture/capturescanner.h"
#include "viewer_ext/plotsession.h"
#include "viewer_ext/trackerframedecoder.h"

// viewer_ext's reading of a recording for its index: the frames as the window's decoder finds
// them, the measurements as its front object closes them (an incomplete one is trouble) and the
// plot's starts as its session takes them. The window can begin afresh where no frame is half
// read and no measurement is open.
class TrackerScanner : public CaptureScanner, private TrackerFrameDecoder::Sink
{
public:
    // What a window takes on at a checkpoint: the plot's start, and when the last header and the
    // last result came (µs of the recording, -1 for none), so that a seek decodes from before them.
    struct State
    {
        bool plotStarted = false;
        qint64 plotTimeRef = 0;
        qint64 lastHeaderMicros = -1;
        qint64 lastResultMicros = -1;

        QByteArray toBytes() const;
        static State fromBytes(const QByteArray &bytes);
    };

    TrackerScanner();

    void begin(qint64 startMs) override;
    void feed(const QByteArray &bytes, qint64 micros, const Mark &mark) override;
    bool restartable() const override;
    QByteArray state() const override { return now.toBytes(); }
    Counts counts() const override { return totals; }

    // A measurement ends with its result.
    int stepsInLastFeed() const override { return lastFeedResults; }

private:
    void frameDecoded(const uchar *frame) override;
    void candidateFailed(TrackerFrameDecoder::Failure failure, const uchar *candidate) override;

    TrackerFrameDecoder decoder;
    PlotSession session;
    State now;
    Counts totals;
    const Mark *marking = nullptr;
    qint64 startMs = 0;
    qint64 micros = 0;
    bool headerSeen = false;
    int objCount = 0;
    int objTotal = 0;
    int extraObjects = 0;
    int lastFeedResults = 0;
};

#endif // TRACKERSCANNER_H

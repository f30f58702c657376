// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef HEIGHTSCANNER_H
#define HEIGHTSCANNER_H

#include <QByteArray>

#include "capture/capturescanner.h"
#include "viewer/heightdecoder.h"

// viewer's reading of a recording for its index: the height records as the window's decoder
// finds them in a replay (a recorded pause closes a record), its resyncs as trouble. Every
// record boundary is a checkpoint: its state is the decoder's.
class HeightScanner : public CaptureScanner, private HeightDecoder::Sink
{
public:
    static QByteArray toBytes(const HeightDecoder::State &state);
    static HeightDecoder::State fromBytes(const QByteArray &bytes);

    void feed(const QByteArray &bytes, qint64 micros, const Mark &mark) override;
    bool restartable() const override { return true; }
    QByteArray state() const override { return toBytes(decoder.state()); }
    Counts counts() const override;

    int stepsInLastFeed() const override { return lastFeedRecords; }
    void resume(const QByteArray &state) override { decoder.restore(fromBytes(state)); }

private:
    void recordDecoded(float metres) override;
    void resynced() override;

    HeightDecoder decoder;
    qint64 bytes = 0;
    const Mark *marking = nullptr;
    int lastFeedRecords = 0;
};

#endif // HEIGHTSCANNER_H

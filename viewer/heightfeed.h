// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef HEIGHTFEED_H
#define HEIGHTFEED_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QVector>

#include "viewer/heightdecoder.h"

// Drives a HeightDecoder for the window: times the pause that closes the last record of a burst
// and reports resyncs at most once a second. Lives in the GUI thread with the window that feeds it.
// What a chunk completes is returned to the feeder, never called back while it feeds; only the
// pause, which comes with no chunk, is a signal.
class HeightFeed : public QObject, private HeightDecoder::Sink
{
    Q_OBJECT

public:
    static constexpr int settleMs = HeightDecoder::settleMs;
    static constexpr int resyncReportMs = 1000;

    explicit HeightFeed(QObject *parent = nullptr);

    // The heights the chunk completed, in stream order. `arrivalMicros` as for
    // HeightDecoder::feedArrived.
    QVector<float> feed(const QByteArray &chunk, qint64 arrivalMicros);
    // Passes on a record that ends exactly at the end of what was received (the end of a replay),
    // as heightAfterPause.
    void flush();
    // Forgets a partial record, e.g. one cut off by a reconnect. Counters keep their totals.
    void reset();
    // Goes on as a decoder that stood at `state` (a replay that starts within its recording).
    void restore(const HeightDecoder::State &state);
    // Off while a recording is replayed: the recorded pauses close the records then (flush()),
    // not the pace of the replay.
    void setPauseTimer(bool on);

    qint64 resyncs() const { return decoder.resyncs(); }
    qint64 records() const { return decoder.records(); }

signals:
    // A record confirmed by the pause after it (or by flush()), outside any feed().
    void heightAfterPause(float metres);
    // At most once a second: resyncs since the last report, and the total.
    void resyncReport(int recent, qint64 total);

private:
    void recordDecoded(float metres) override;
    void resynced() override;
    void reportResyncs();

    HeightDecoder decoder;
    // Collects what a feed() completes; null outside feed().
    QVector<float> *fed = nullptr;
    int unreported = 0;
    bool pauseTimer = true;
    QTimer settle;
    QTimer reportLater;
    QElapsedTimer sinceReport;
};

#endif // HEIGHTFEED_H

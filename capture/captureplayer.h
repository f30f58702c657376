// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CAPTUREPLAYER_H
#define CAPTUREPLAYER_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>

#include "capture/capturereader.h"

// Plays a capture file back as received chunks, in the GUI thread: at the recorded pace, at a
// multiple of it, or as fast as the receiver takes them (speed 0). A receiver in another thread
// sets needsAcknowledge and calls acknowledge() when it has handled a chunk, so that the queue
// between the threads holds only chunks of one millisecond and the clock() it reads is theirs.
class CapturePlayer : public QObject
{
    Q_OBJECT

public:
    // The longest the GUI thread is kept busy in one go when playing all at once.
    static constexpr int sliceMs = 20;
    static constexpr int progressMs = 200;
    // A long wait is taken in steps of at most this, so that no timer interval overflows and a
    // slow speed still ends the wait on time.
    static constexpr int longestWaitMs = 1000;
    // The wall-clock times a recording may name: years 1 to 9999, as QDateTime shows them and as
    // a plot's double keeps them to the microsecond.
    static constexpr qint64 earliestMs = -62135596800000LL;
    static constexpr qint64 latestMs = 253402300799999LL;

    explicit CapturePlayer(QObject *parent = nullptr);

    void setNeedsAcknowledge(bool on) { needsAck = on; }
    bool isPlaying() const { return playing; }
    double speed() const { return playSpeed; }
    QString fileName() const { return reader.fileName(); }
    // Wall clock of the chunk being handled, as it was recorded, in ms since the epoch.
    qint64 clock() const { return startMs + chunkMicros() / 1000; }
    // The recorded time of the chunk being handled (with needsAcknowledge, the oldest one not yet
    // acknowledged), in µs on the recording's own clock.
    qint64 chunkMicros() const { return inFlight.empty() ? currentMicros : inFlight.front(); }
    // 0..1000 of the file read.
    int permille() const;
    qint64 chunksPlayed() const { return played; }

    static QString speedText(double speed);

public slots:
    // False (with a log line) if the file is not a readable capture.
    bool start(const QString &fileName, double speed);
    // Stops early, by the operator or because the link is being connected.
    void stop();
    void acknowledge();

signals:
    // Before the first chunk: the receiver resets its decoding.
    void aboutToStart();
    // `gapMicros` is the recorded time since the previous chunk.
    void chunk(QByteArray data, qint64 gapMicros);
    void progress(int permille);
    // After the last chunk, or at the damage that stopped the replay, or on stop().
    void finished();
    void logLine(QString text);

private slots:
    void step();

private:
    void finish(bool stopped);
    // Whether a record's time, added to the start, is a time the window can show.
    bool timeFits(qint64 micros) const;

    CaptureReader reader;
    CaptureReader::Record pending;
    bool hasPending = false;
    bool playing = false;
    bool needsAck = false;
    // The recorded times of the chunks sent and not yet acknowledged, oldest first.
    std::deque<qint64> inFlight;
    double playSpeed = 1;
    qint64 startMs = 0;
    qint64 firstMicros = 0;
    qint64 currentMicros = 0;
    qint64 previousMicros = 0;
    qint64 played = 0;
    qint64 playedBytes = 0;
    bool outOfTime = false; // stopped at a record whose time is beyond what can be shown
    QElapsedTimer playClock;
    QElapsedTimer sinceProgress;
    QTimer timer;
};

#endif // CAPTUREPLAYER_H

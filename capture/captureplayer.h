// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CAPTUREPLAYER_H
#define CAPTUREPLAYER_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

#include "capture/captureindex.h"
#include "capture/capturereader.h"

class CaptureIndexer;

// Plays a capture file back as received chunks, in the GUI thread: at the recorded pace, at a
// multiple of it, or as fast as the receiver takes them (speed 0). A receiver in another thread
// sets needsAcknowledge and calls acknowledge() when it has handled a chunk, so that the queue
// between the threads holds only chunks of one millisecond and the clock() it reads is theirs.
// With a scanner (setScanner) the recording stays open after its end until stop(): an index is
// built when it starts, and the replay can pause, seek and step. A seek starts the replay again
// from the index's checkpoint the program chooses (setStartChooser), plays what lies between as
// fast as the receiver takes it, and stands at the target. A step may stand inside a chunk: the
// chunk's first bytes are handed on, and playing on hands on the rest of it first.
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
    // Chunks on their way to the receiver at once while a seek plays up to its target.
    static constexpr int seekQueueChunks = 256;
    // The wall-clock times a recording may name: years 1 to 9999, as QDateTime shows them and as
    // a plot's double keeps them to the microsecond.
    static constexpr qint64 earliestMs = -62135596800000LL;
    static constexpr qint64 latestMs = 253402300799999LL;

    using ScannerFactory = std::function<std::unique_ptr<CaptureScanner>()>;
    // The checkpoint a seek to `target` (µs) starts from.
    using StartChooser = std::function<int(const CaptureIndex &index, qint64 target)>;

    explicit CapturePlayer(QObject *parent = nullptr);
    ~CapturePlayer() override;

    void setNeedsAcknowledge(bool on) { needsAck = on; }
    void setScanner(ScannerFactory factory) { scanners = std::move(factory); }
    void setStartChooser(StartChooser chooser) { chooseStart = std::move(chooser); }

    bool isPlaying() const { return playing; }
    bool isPaused() const { return paused; }
    // From start() until stop(), with a scanner; without one, while playing.
    bool isOpen() const { return open; }
    double speed() const { return playSpeed; }
    QString fileName() const { return reader.fileName(); }
    // Wall clock of the chunk being handled, as it was recorded, in ms since the epoch.
    qint64 clock() const { return startMs + chunkMicros() / 1000; }
    // The recorded time of the chunk being handled (with needsAcknowledge, the oldest one not yet
    // acknowledged), in µs on the recording's own clock.
    qint64 chunkMicros() const { return inFlight.empty() ? currentMicros : inFlight.front(); }
    // The time of the last chunk handed on, µs; the replay's position. A position inside a chunk
    // has the chunk's time: a recording knows no finer one.
    qint64 positionMicros() const { return currentMicros; }
    // Where the bytes handed on end: after `chunks` whole chunks of the recording and `bytes` of
    // the next one.
    struct Point
    {
        qint64 chunks = 0;
        int bytes = 0;
        bool operator==(const Point &o) const { return chunks == o.chunks && bytes == o.bytes; }
        bool operator!=(const Point &o) const { return !(*this == o); }
    };
    Point point() const { return {chunksDone, handedOfPending}; }
    qint64 startMsecsSinceEpoch() const { return startMs; }
    // 0..1000 of the file read.
    int permille() const;
    qint64 chunksPlayed() const { return played; }

    // Null until the index is built.
    std::shared_ptr<const CaptureIndex> index() const { return fileIndex; }
    // The checkpoint the replay last started from by a seek or a step, null for a start().
    const CaptureIndex::Checkpoint *startPoint() const;

    static QString speedText(double speed);

public slots:
    // False (with a log line) if the file is not a readable capture.
    bool start(const QString &fileName, double speed);
    // Stops early, by the operator or because the link is being connected.
    void stop();
    void acknowledge();

    void pause();
    void resume();
    void setSpeed(double speed);
    // Plays on, as fast as the receiver takes it, and pauses after the last chunk at or before
    // `micros`.
    void playTo(qint64 micros);
    // Needs the index; false without it. Playing goes on from the target if it was playing.
    bool seek(qint64 micros);
    // Opens a recording paused at a moment: seeks there as soon as the index is built.
    bool startAt(const QString &fileName, qint64 micros, double speed);
    // Stands where the next or previous measurement or record (as the scanner counts them) is
    // complete, to the byte: that may be inside a chunk.
    bool stepBy(int direction);

signals:
    // Before the first chunk: the receiver resets its decoding.
    void aboutToStart();
    // `gapMicros` is the recorded time since the previous chunk.
    void chunk(QByteArray data, qint64 gapMicros);
    void progress(int permille);
    // After the last chunk, or at the damage that stopped the replay, or on stop().
    void finished();
    void logLine(QString text);
    void openChanged(bool open);
    void pausedChanged(bool paused);
    // A seek or a playTo() has reached its target and the receiver has handled every chunk.
    void positioned(qint64 micros);
    void indexProgress(int permille);
    void indexReady();

private slots:
    void advance();

private:
    void finish(bool stopped);
    // Whether a record's time, added to the start, is a time the window can show.
    bool timeFits(qint64 micros) const;
    bool restartFrom(int checkpoint, qint64 target, Point at = {-1, 0});
    bool targetReached() const;
    void reachTarget();
    void readNext();
    // The first place after `from` or the last before it (or at it, unless `strict`) where the
    // scanner completes a step.
    bool findStep(Point from, int direction, bool strict, Point *found, qint64 *foundMicros) const;
    std::unique_ptr<CaptureScanner> scannerAt(int checkpoint, CaptureReader *scan) const;

    CaptureReader reader;
    CaptureReader::Record pending;
    bool hasPending = false;
    bool playing = false;
    bool paused = false;
    bool open = false;
    bool needsAck = false;
    // The recorded times of the chunks sent and not yet acknowledged, oldest first.
    std::deque<qint64> inFlight;
    // Acknowledgements still to come for chunks of an earlier start.
    qint64 staleAcks = 0;
    double playSpeed = 1;
    qint64 startMs = 0;
    qint64 firstMicros = 0;
    // The paced time runs from this record time.
    qint64 originMicros = 0;
    qint64 currentMicros = 0;
    qint64 previousMicros = 0;
    qint64 played = 0;
    qint64 playedBytes = 0;
    // Whole chunks handed on since the recording's start, and bytes of the pending one handed on.
    qint64 chunksDone = 0;
    int handedOfPending = 0;
    // A seek's or playTo()'s target; -1 for none.
    qint64 target = -1;
    // A step's target, to the byte; chunks -1 for none.
    Point targetPoint{-1, 0};
    bool pauseAtTarget = true;
    bool awaitingPosition = false;
    qint64 seekWhenIndexed = -1;
    bool outOfTime = false; // stopped at a record whose time is beyond what can be shown
    QString openedName;
    ScannerFactory scanners;
    StartChooser chooseStart;
    std::shared_ptr<const CaptureIndex> fileIndex;
    int startCheckpoint = -1;
    CaptureIndexer *indexer = nullptr;
    QElapsedTimer playClock;
    QElapsedTimer sinceProgress;
    QTimer timer;
};

#endif // CAPTUREPLAYER_H

// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/captureplayer.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "capture/captureindexer.h"
#include "capture/capturerecorder.h"

#include <algorithm>
#include <cmath>

// Replays a capture file from one single-shot timer: advance() hands on chunks until it has to
// wait for a due time, for acknowledgements or for the end of its time slice, and then the timer
// or acknowledge() calls it again. The next record is kept in pending, and inFlight holds the
// times of chunks the receiver has not yet handled. Seeks, steps and a replay from the start after
// the end go through restartFrom(), which moves the reader to a checkpoint; with a target set,
// advance() plays up to it without pacing and reachTarget() settles there. finish() ends playing,
// and closes the recording only when it is stopped.
CapturePlayer::CapturePlayer(QObject *parent)
    : QObject(parent)
{
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &CapturePlayer::advance);
    indexer = new CaptureIndexer(this);
    connect(indexer, &CaptureIndexer::progress, this, &CapturePlayer::indexProgress);
    // The index arrives long after start() has returned, so one built for a recording since closed
    // or replaced is dropped. The waiting moment of startAt() is cleared before seek(), so it is
    // used once.
    connect(indexer, &CaptureIndexer::ready, this, [this](std::shared_ptr<const CaptureIndex> built) {
        if (!open || built->fileName() != openedName)
            return;
        fileIndex = std::move(built);
        emit indexReady();
        if (seekWhenIndexed >= 0) {
            const qint64 at = seekWhenIndexed;
            seekWhenIndexed = -1;
            seek(at);
        }
    });
    connect(indexer, &CaptureIndexer::failed, this, [this](const QString &reason) {
        emit logLine(tr("Запись %1 не проиндексирована: %2; переход по ней невозможен")
                             .arg(QDir::toNativeSeparators(openedName), reason));
        if (seekWhenIndexed >= 0) {
            // Without the index the moment is reached by playing up to it.
            const qint64 at = seekWhenIndexed;
            seekWhenIndexed = -1;
            playTo(at);
        }
    });
}

CapturePlayer::~CapturePlayer() = default;

QString CapturePlayer::speedText(double speed)
{
    if (speed <= 0)
        return tr("сразу целиком");
    return tr("скорость ×%1").arg(QString::number(speed, 'g', 4));
}

// Share of the file's bytes read, not of its time: byte 300 of 1200 gives 250. An empty or
// unopened file gives 0 instead of a division by zero.
int CapturePlayer::permille() const
{
    const qint64 size = reader.fileSize();
    if (size <= 0)
        return 0;
    return int(qBound(qint64(0), reader.position() * 1000 / size, qint64(1000)));
}

// The pointer reaches into fileIndex, so don't keep it past a start() or a stop(), which let go of
// that index.
const CaptureIndex::Checkpoint *CapturePlayer::startPoint() const
{
    if (!fileIndex || startCheckpoint < 0 || startCheckpoint >= fileIndex->checkpoints().size())
        return nullptr;
    return &fileIndex->checkpoints().at(startCheckpoint);
}

// Reads one record ahead but hands nothing on: the first chunk leaves when the timer fires, after
// the caller is back in the event loop. A refusal after finish(true) leaves the earlier replay
// ended.
bool CapturePlayer::start(const QString &fileName, double speed)
{
    const QString shown = QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
    // Refused before anything else: the replay running now goes on.
    if (CaptureRecorder::isBeingWritten(fileName)) {
        emit logLine(tr("Запись %1 не воспроизводится: она ещё пишется; её можно открыть после остановки записи")
                             .arg(shown));
        return false;
    }
    if (playing || open)
        finish(true);
    // Written as !(speed >= 0) so that NaN is refused along with negative speeds.
    if (!(speed >= 0) || std::isinf(speed)) {
        emit logLine(tr("Неверная скорость воспроизведения: %1").arg(speed));
        return false;
    }
    if (!reader.open(fileName)) {
        emit logLine(tr("Не удалось открыть запись %1: %2").arg(shown, reader.errorString()));
        reader.close();
        return false;
    }
    startMs = reader.startMsecsSinceEpoch();
    // Has to come before readNext(), because timeFits() subtracts startMs from the same limits.
    if (startMs < earliestMs || startMs > latestMs) {
        emit logLine(tr("Запись %1 не воспроизводится: время её начала (%2 мс от 1970 года) вне лет 1-9999")
                             .arg(shown)
                             .arg(startMs));
        reader.close();
        return false;
    }
    playSpeed = speed;
    outOfTime = false;
    readNext();
    // A recording without records starts at 0 µs, and the first advance() finishes it.
    firstMicros = hasPending ? pending.micros : 0;
    originMicros = firstMicros;
    currentMicros = firstMicros;
    previousMicros = firstMicros;
    staleAcks += qint64(inFlight.size());
    inFlight.clear();
    played = 0;
    playedBytes = 0;
    chunksDone = 0;
    handedOfPending = 0;
    playing = true;
    paused = false;
    target = -1;
    targetPoint = {-1, 0};
    awaitingPosition = false;
    seekWhenIndexed = -1;
    startCheckpoint = -1;
    fileIndex.reset();
    openedName = fileName;
    emit logLine(tr("Воспроизведение записи %1 (%2)").arg(shown, speedText(speed)));
    if (scanners) {
        // Set before the build starts, since the index is accepted only while the recording is
        // open.
        open = true;
        emit openChanged(true);
        indexer->build(fileName, scanners());
    }
    emit aboutToStart();
    emit progress(0);
    playClock.start();
    sinceProgress.start();
    timer.start(0);
    return true;
}

// Relies on start() only arming the timer: stopping it here is in time to hold back the first
// chunk. The moment is raised to at least 0 because a negative seekWhenIndexed means that none is
// waiting.
bool CapturePlayer::startAt(const QString &fileName, qint64 micros, double speed)
{
    if (!start(fileName, speed))
        return false;
    // Nothing is played before the index says where to begin.
    paused = true;
    timer.stop();
    emit pausedChanged(true);
    if (scanners)
        seekWhenIndexed = qMax<qint64>(0, micros);
    else
        playTo(micros);
    return true;
}

// A record with a time outside the allowed years is treated like the end of the recording;
// outOfTime lets finish() log the real reason.
void CapturePlayer::readNext()
{
    hasPending = reader.next(&pending);
    if (hasPending && !timeFits(pending.micros)) {
        hasPending = false;
        outOfTime = true;
    }
}

void CapturePlayer::stop()
{
    seekWhenIndexed = -1;
    if (playing || open)
        finish(true);
}

// Acknowledgements carry no chunk number, so they are matched by count, oldest first. If a restart
// finds 3 chunks in flight, staleAcks grows by 3 and the next 3 calls are swallowed, not credited
// to new chunks. Playing goes on only when the queue is empty, so a seek fills it again in
// batches.
void CapturePlayer::acknowledge()
{
    if (staleAcks > 0) {
        --staleAcks;
        return;
    }
    if (inFlight.empty())
        return;
    inFlight.pop_front();
    if (!inFlight.empty())
        return;
    // reachTarget() left the announcement to this point, when the receiver's results cover the
    // target.
    if (awaitingPosition) {
        awaitingPosition = false;
        emit positioned(currentMicros);
    }
    if (playing && !paused && !timer.isActive())
        timer.start(0);
}

void CapturePlayer::pause()
{
    if (!playing || paused)
        return;
    if (target >= 0) {
        // A seek on its way ends at its target, and stays there.
        pauseAtTarget = true;
        return;
    }
    paused = true;
    timer.stop();
    emit pausedChanged(true);
}

// Covers three cases: a replay that has ended starts again from the first checkpoint, a seek under
// way is told not to pause at its target, and a paused replay goes on from where it stands.
void CapturePlayer::resume()
{
    if (!open && !playing)
        return;
    if (!playing) {
        // At the end: again from the start.
        if (fileIndex && restartFrom(0, -1)) {
            paused = false;
            emit pausedChanged(false);
        }
        return;
    }
    if (!paused && target < 0)
        return;
    const bool was = paused;
    paused = false;
    if (target >= 0) {
        // A seek on its way: it goes on playing once there.
        pauseAtTarget = false;
    } else {
        // The paced clock starts anew at the last chunk, so the pause does not count as playing
        // time. With the last chunk at 2.0 s and the next at 2.5 s, the next is due half a second
        // after resuming at normal speed.
        originMicros = currentMicros;
        playClock.restart();
    }
    if (was)
        emit pausedChanged(false);
    // While the position is awaited, acknowledge() starts the timer instead.
    if (!awaitingPosition && !timer.isActive())
        timer.start(0);
}

// Moving the origin keeps the new speed from applying to time already played. Going from ×1 to ×2
// after 10 s with the origin left at 0 would make everything up to 20 s due at once. A wait
// already armed is not shortened, but it lasts at most longestWaitMs.
void CapturePlayer::setSpeed(double speed)
{
    if (!(speed >= 0) || std::isinf(speed))
        return;
    playSpeed = speed;
    originMicros = currentMicros;
    playClock.restart();
}

// A moment before the next record counts as reached at once, so the replay then pauses where it
// stands; it does not go back.
void CapturePlayer::playTo(qint64 micros)
{
    if (!playing)
        return;
    target = micros;
    targetPoint = {-1, 0};
    pauseAtTarget = true;
    if (!paused && !timer.isActive())
        timer.start(0);
    if (paused) {
        paused = false;
        timer.start(0);
    }
}

bool CapturePlayer::seek(qint64 micros)
{
    if (!fileIndex || !open)
        return false;
    // Read before restartFrom(), which overwrites all three fields.
    const bool wasPlaying = playing && !paused && target < 0;
    micros = qBound(fileIndex->firstMicros(), micros, fileIndex->lastMicros());
    // Without a chooser the first checkpoint serves any target, at the price of playing everything
    // before it.
    const int checkpoint = chooseStart ? chooseStart(*fileIndex, micros) : 0;
    emit logLine(tr("Переход к %1 (%2 с от начала записи)")
                         .arg(QDateTime::fromMSecsSinceEpoch(startMs + micros / 1000).toString(
                                      QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
                              QString::number(double(micros - fileIndex->firstMicros()) / 1e6, 'f', 3)));
    if (!restartFrom(qBound(0, checkpoint, fileIndex->checkpoints().size() - 1), micros))
        return false;
    // restartFrom() sets pauseAtTarget to true, so the choice is made after it. That is early
    // enough, as advance() first runs from the timer.
    pauseAtTarget = !wasPlaying;
    return true;
}

// Needs fileIndex and a checkpoint within it. With a negative `to` the replay simply plays on at
// its pace. On failure stop() closes the recording and releases the index that c refers to, so c
// must not be used after that.
bool CapturePlayer::restartFrom(int checkpoint, qint64 to, Point at)
{
    timer.stop();
    staleAcks += qint64(inFlight.size());
    inFlight.clear();
    awaitingPosition = false;
    const CaptureIndex::Checkpoint &c = fileIndex->checkpoints().at(checkpoint);
    // finish() closes the reader at the end of a replay, so a seek from there has to open the file
    // again. The record count and last time go along so the reader's numbering and its check of
    // time order continue correctly.
    if ((!reader.isOpen() && !reader.open(openedName)) || !reader.seekTo(c.offset, c.records, c.lastMicros)) {
        emit logLine(tr("Не удалось открыть запись %1: %2")
                             .arg(QDir::toNativeSeparators(openedName), reader.errorString()));
        reader.close();
        stop();
        return false;
    }
    outOfTime = false;
    readNext();
    // The position is that of the last record before the checkpoint, which gives the first chunk
    // its recorded gap. At the very start there is none, so the first record's own time is taken
    // and its gap is 0.
    currentMicros = c.records > 0 ? c.lastMicros : (hasPending ? pending.micros : 0);
    previousMicros = currentMicros;
    originMicros = currentMicros;
    chunksDone = c.records;
    handedOfPending = 0;
    startCheckpoint = checkpoint;
    target = to;
    targetPoint = at;
    pauseAtTarget = true;
    playing = true;
    const bool was = paused;
    paused = false;
    if (was && to < 0)
        emit pausedChanged(false);
    // The receiver resets here, before any chunk from the checkpoint. startCheckpoint is already
    // set, so a slot can ask startPoint() where the replay begins.
    emit aboutToStart();
    emit progress(permille());
    playClock.start();
    sinceProgress.start();
    timer.start(0);
    return true;
}

// A time target is passed only when the next record is later, so all records of the target's own
// microsecond are played. A step's target {5, 3} is reached after 5 whole chunks and 3 bytes of
// the sixth. The time test reads pending, so advance() checks hasPending first.
bool CapturePlayer::targetReached() const
{
    if (targetPoint.chunks < 0)
        return pending.micros > target;
    return chunksDone > targetPoint.chunks || (chunksDone == targetPoint.chunks && handedOfPending >= targetPoint.bytes);
}

void CapturePlayer::reachTarget()
{
    // Cleared before the signals below, so that slots already see the replay as no longer seeking.
    target = -1;
    targetPoint = {-1, 0};
    emit progress(permille());
    if (pauseAtTarget) {
        if (!paused) {
            paused = true;
            emit pausedChanged(true);
        }
    } else {
        originMicros = currentMicros;
        playClock.restart();
    }
    // Without acknowledgements the queue is empty and the position is announced at once; otherwise
    // the last acknowledge() announces it.
    if (inFlight.empty())
        emit positioned(currentMicros);
    else
        awaitingPosition = true;
}

void CapturePlayer::advance()
{
    if (!playing || paused || awaitingPosition)
        return;
    QElapsedTimer slice;
    slice.start();
    // The condition is read again after each chunk because a slot may have called stop().
    while (playing) {
        if (target >= 0 && (!hasPending || targetReached())) {
            // Reached, or the recording ends before it: it stands at its last record then.
            reachTarget();
            if (paused || awaitingPosition)
                return;
        }
        if (!hasPending) {
            // Finished only when the receiver has handled everything.
            if (inFlight.empty())
                finish(false);
            return;
        }
        // Chunks of the same millisecond share the clock and may be on their way together. On the
        // way to a seek's target more may be: the receiver's results for a chunk come before its
        // acknowledgement, so the clock is still theirs, and nothing waits for a picture.
        if (!inFlight.empty()
            && (target >= 0 ? int(inFlight.size()) >= seekQueueChunks : startMs + pending.micros / 1000 != clock()))
            return;
        // Due times count from the origin, not from the previous chunk, so small delays do not add
        // up. At ×2 a record 3 s after the origin is due at 1.5 s; with 0.4 s gone the wait is
        // 1100 ms, cut to 1000, and the next call waits out the rest. Rounding up keeps the timer
        // from firing just before the due time. Speed 0 skips this and the division.
        if (playSpeed > 0 && target < 0) {
            const double dueUs = double(pending.micros - originMicros) / playSpeed;
            const double nowUs = double(playClock.nsecsElapsed()) / 1000.0;
            if (dueUs > nowUs) {
                timer.start(int(std::min(std::ceil((dueUs - nowUs) / 1000.0), double(longestWaitMs))));
                return;
            }
        }
        // A step's target may end inside this chunk; the rest stays pending, at the same time.
        int take = pending.bytes.size();
        // For a target of {4, 6} and a fifth chunk of 10 bytes, 6 are handed on and 4 stay in
        // pending. The result is never 0, since targetReached() has already stopped the loop in
        // that case.
        if (target >= 0 && targetPoint.chunks == chunksDone)
            take = qMin(take, targetPoint.bytes - handedOfPending);
        const bool whole = take == pending.bytes.size();
        const QByteArray data = whole ? pending.bytes : pending.bytes.left(take);
        // The rest of a split chunk gets a gap of 0, as its first part has already set
        // previousMicros to the same time.
        const qint64 gap = pending.micros - previousMicros;
        previousMicros = pending.micros;
        currentMicros = pending.micros;
        if (handedOfPending == 0)
            ++played;
        playedBytes += data.size();
        if (whole) {
            ++chunksDone;
            handedOfPending = 0;
            // Reading into pending is harmless to data: QByteArray shares its contents until one
            // side is written, and then that side gets its own copy.
            readNext();
        } else {
            pending.bytes.remove(0, take);
            handedOfPending += take;
        }
        // Queued before the signal, so that clock() gives this chunk's time to a slot called
        // directly, and an immediate acknowledgement finds its entry.
        if (needsAck)
            inFlight.push_back(currentMicros);
        emit chunk(data, gap);
        if (sinceProgress.elapsed() >= progressMs) {
            sinceProgress.restart();
            emit progress(permille());
        }
        if (slice.elapsed() >= sliceMs) {
            // Lets the window draw and take input between slices.
            timer.start(0);
            return;
        }
    }
}

bool CapturePlayer::timeFits(qint64 micros) const
{
    // startMs is within the years already, so neither sum overflows.
    const qint64 ms = micros / 1000;
    return ms >= earliestMs - startMs && ms <= latestMs - startMs;
}

namespace {

// Bytes of chunk `chunk` (of `size`) that lie before `end`, less the last of them if `dropLast`;
// -1 for a chunk after it.
int bytesBefore(qint64 chunk, int size, CapturePlayer::Point end, bool dropLast)
{
    // An end of {5, 0} is really the last byte of chunk 4. With chunks of 10 bytes, chunk 3 then
    // gives 10, chunk 4 gives 10 (9 with dropLast) and chunk 5 gives -1. For {5, 3}, chunk 5 gives
    // 3, or 2 with dropLast.
    const qint64 last = end.bytes > 0 ? end.chunks : end.chunks - 1;
    if (chunk != last)
        return chunk < last ? size : -1;
    return (end.bytes > 0 ? end.bytes : size) - (dropLast ? 1 : 0);
}

} // namespace

// Returns a new scanner carrying the checkpoint's saved state, with `scan` placed at the first
// record after it; null if the file cannot be moved there.
std::unique_ptr<CaptureScanner> CapturePlayer::scannerAt(int checkpoint, CaptureReader *scan) const
{
    const CaptureIndex::Checkpoint &c = fileIndex->checkpoints().at(checkpoint);
    if (!scan->seekTo(c.offset, c.records, c.lastMicros))
        return nullptr;
    std::unique_ptr<CaptureScanner> scanner = scanners();
    scanner->begin(startMs);
    scanner->resume(c.state);
    return scanner;
}

// Works on its own reader and scanners, so the replay is not disturbed. The first pass finds the
// chunk that completes a step, the second the exact byte within it. The results are written only
// on success.
bool CapturePlayer::findStep(Point from, int direction, bool strict, Point *found, qint64 *foundMicros) const
{
    CaptureReader scan;
    if (!scanners || !scan.open(openedName))
        return false;
    const QVector<CaptureIndex::Checkpoint> &places = fileIndex->checkpoints();
    const CaptureScanner::Mark ignore = [](CaptureScanner::Trouble) {};
    // Finds the last checkpoint at or before `from`. With checkpoints after 0, 100 and 200 records
    // and from.chunks 150, the search yields 2 and cp becomes 1. The first checkpoint is left out
    // of the search, so cp is never below 0.
    int cp = int(std::partition_point(places.cbegin() + 1, places.cend(),
                                      [&from](const CaptureIndex::Checkpoint &c) { return c.records <= from.chunks; })
                 - places.cbegin())
            - 1;
    // Going back strictly, a step completed by the last byte handed on does not count. An earlier
    // checkpoint needs to look only up to the later one.
    Point end = from;
    bool dropLast = strict;
    for (; cp >= 0; --cp) {
        std::unique_ptr<CaptureScanner> scanner = scannerAt(cp, &scan);
        if (!scanner)
            return false;
        // First the chunk that completes the step, fed whole: most chunks complete none.
        qint64 hit = -1;
        int hitFrom = 0;
        int hitTo = 0;
        qint64 chunk = places.at(cp).records;
        CaptureReader::Record record;
        for (; scan.next(&record); ++chunk) {
            const int size = record.bytes.size();
            int skip = 0;
            int take = size;
            // Going forward, bytes already handed on still have to be fed to bring the scanner's
            // state up to date, but steps in them do not count. From {7, 4}, chunks before 7 are
            // skipped whole, and then the first 4 bytes of chunk 7.
            if (direction > 0)
                skip = chunk < from.chunks ? size : (chunk == from.chunks ? from.bytes : 0);
            else if ((take = bytesBefore(chunk, size, end, dropLast)) < 0)
                break;
            if (skip > 0)
                scanner->feed(skip == size ? record.bytes : record.bytes.left(skip), record.micros, ignore);
            if (take > skip) {
                scanner->feed(skip == 0 && take == size ? record.bytes : record.bytes.mid(skip, take - skip),
                              record.micros, ignore);
                // Only the part after the skipped bytes was in this last feed. Going forward the
                // first hit ends the scan; going back, later hits replace earlier ones.
                if (scanner->stepsInLastFeed() > 0) {
                    hit = chunk;
                    hitFrom = skip;
                    hitTo = take;
                    if (direction > 0)
                        break;
                }
            }
        }
        if (hit < 0) {
            if (direction > 0)
                return false;
            const Point here{places.at(cp).records, 0};
            // The byte to leave out is carried to the earlier checkpoint only if the range ended
            // exactly here, because then it lies before this checkpoint. From {100, 1} it was the
            // first byte of chunk 100, so the last byte of chunk 99 may count again.
            dropLast = dropLast && here == end;
            end = here;
            continue;
        }
        // Then the byte within it, fed one at a time from the same checkpoint.
        scanner = scannerAt(cp, &scan);
        if (!scanner)
            return false;
        for (chunk = places.at(cp).records; chunk < hit && scan.next(&record); ++chunk)
            scanner->feed(record.bytes, record.micros, ignore);
        if (!scan.next(&record))
            return false;
        if (hitFrom > 0)
            scanner->feed(record.bytes.left(hitFrom), record.micros, ignore);
        int at = -1;
        for (int b = hitFrom; b < hitTo && (direction < 0 || at < 0); ++b) {
            scanner->feed(QByteArray::fromRawData(record.bytes.constData() + b, 1), record.micros, ignore);
            // Counts the completing byte too: at index 5 the step stands after 6 bytes. If that is
            // the whole chunk, the place becomes {hit + 1, 0}, the form point() has after a whole
            // chunk.
            if (scanner->stepsInLastFeed() > 0)
                at = b + 1;
        }
        if (at < 0)
            return false;
        *found = at == record.bytes.size() ? Point{hit + 1, 0} : Point{hit, at};
        *foundMicros = record.micros;
        return true;
    }
    return false;
}

// Going back takes two searches. With steps completed at {3, 5} and {6, 2} and the replay at {7,
// 0}, the first finds {6, 2}, which is what is shown now, and the second {3, 5}. If either finds
// nothing, the replay stays as it was.
bool CapturePlayer::stepBy(int direction)
{
    if (!fileIndex || !open || direction == 0)
        return false;
    Point at;
    qint64 micros = 0;
    // Back from where the last step completed: the replay may stand after it (a seek stands at a
    // chunk's end), and shows what that place shows.
    if (direction < 0 && !findStep(point(), direction, false, &at, &micros))
        return false;
    if (!findStep(direction < 0 ? at : point(), direction, true, &at, &micros))
        return false;
    // The program's checkpoint for the chunk's time may lie after the bytes the step stands at.
    const QVector<CaptureIndex::Checkpoint> &places = fileIndex->checkpoints();
    int cp = qBound(0, chooseStart ? chooseStart(*fileIndex, micros) : 0, places.size() - 1);
    // A checkpoint after the target's chunk count would start beyond it; one with an equal count
    // still works, as the target's bytes follow it.
    while (cp > 0 && places.at(cp).records > at.chunks)
        --cp;
    // A step always stands at its measurement or record.
    return restartFrom(cp, micros, at);
}

// At a natural end an open recording keeps its index, so resume() or seek() can start it again.
// When stopped it is closed too, and stopping one that has already ended closes it without a
// second finished().
void CapturePlayer::finish(bool stopped)
{
    timer.stop();
    const bool wasPlaying = playing;
    playing = false;
    staleAcks += qint64(inFlight.size());
    inFlight.clear();
    hasPending = false;
    target = -1;
    targetPoint = {-1, 0};
    awaitingPosition = false;
    if (paused) {
        paused = false;
        emit pausedChanged(false);
    }
    if (wasPlaying) {
        const QString shown = QDir::toNativeSeparators(QFileInfo(reader.fileName()).absoluteFilePath());
        const QString summary = tr("%1 фрагментов, %2 байт, %3 с записи")
                                        .arg(played)
                                        .arg(playedBytes)
                                        .arg(QString::number(double(currentMicros - firstMicros) / 1e6, 'f', 1));
        if (stopped)
            emit logLine(tr("Воспроизведение прервано: %1, %2").arg(shown, summary));
        else if (outOfTime)
            emit logLine(tr("Воспроизведение остановлено в %1: время записи вне лет 1-9999; воспроизведено: %2")
                                 .arg(shown, summary));
        else if (reader.status() != CaptureReader::Ok)
            emit logLine(tr("Воспроизведение остановлено на повреждении файла %1: %2; воспроизведено: %3")
                                 .arg(shown, reader.errorString(), summary));
        else
            emit logLine(tr("Воспроизведение окончено: %1, %2").arg(shown, summary));
        // Sent before the reader is closed, while its position is still that of the replay.
        emit progress(permille());
        reader.close();
    }
    if (stopped && open) {
        open = false;
        indexer->cancel();
        fileIndex.reset();
        emit openChanged(false);
    }
    // Comes last, when the state is settled, so a slot may start another replay from here.
    if (wasPlaying)
        emit finished();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/captureplayer.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "capture/captureindexer.h"
#include "capture/capturerecorder.h"

#include <algorithm>
#include <cmath>

CapturePlayer::CapturePlayer(QObject *parent)
    : QObject(parent)
{
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &CapturePlayer::advance);
    indexer = new CaptureIndexer(this);
    connect(indexer, &CaptureIndexer::progress, this, &CapturePlayer::indexProgress);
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

int CapturePlayer::permille() const
{
    const qint64 size = reader.fileSize();
    if (size <= 0)
        return 0;
    return int(qBound(qint64(0), reader.position() * 1000 / size, qint64(1000)));
}

const CaptureIndex::Checkpoint *CapturePlayer::startPoint() const
{
    if (!fileIndex || startCheckpoint < 0 || startCheckpoint >= fileIndex->checkpoints().size())
        return nullptr;
    return &fileIndex->checkpoints().at(startCheckpoint);
}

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
    firstMicros = hasPending ? pending.micros : 0;
    originMicros = firstMicros;
    currentMicros = firstMicros;
    previousMicros = firstMicros;
    staleAcks += qint64(inFlight.size());
    inFlight.clear();
    played = 0;
    playedBytes = 0;
    playing = true;
    paused = false;
    target = -1;
    awaitingPosition = false;
    seekWhenIndexed = -1;
    startCheckpoint = -1;
    fileIndex.reset();
    openedName = fileName;
    emit logLine(tr("Воспроизведение записи %1 (%2)").arg(shown, speedText(speed)));
    if (scanners) {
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
        originMicros = currentMicros;
        playClock.restart();
    }
    if (was)
        emit pausedChanged(false);
    if (!awaitingPosition && !timer.isActive())
        timer.start(0);
}

void CapturePlayer::setSpeed(double speed)
{
    if (!(speed >= 0) || std::isinf(speed))
        return;
    playSpeed = speed;
    originMicros = currentMicros;
    playClock.restart();
}

void CapturePlayer::playTo(qint64 micros)
{
    if (!playing)
        return;
    target = micros;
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
    const bool wasPlaying = playing && !paused && target < 0;
    micros = qBound(fileIndex->firstMicros(), micros, fileIndex->lastMicros());
    const int checkpoint = chooseStart ? chooseStart(*fileIndex, micros) : 0;
    emit logLine(tr("Переход к %1 (%2 с от начала записи)")
                         .arg(QDateTime::fromMSecsSinceEpoch(startMs + micros / 1000).toString(
                                      QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
                              QString::number(double(micros - fileIndex->firstMicros()) / 1e6, 'f', 3)));
    if (!restartFrom(qBound(0, checkpoint, fileIndex->checkpoints().size() - 1), micros))
        return false;
    pauseAtTarget = !wasPlaying;
    return true;
}

bool CapturePlayer::restartFrom(int checkpoint, qint64 to)
{
    timer.stop();
    staleAcks += qint64(inFlight.size());
    inFlight.clear();
    awaitingPosition = false;
    const CaptureIndex::Checkpoint &c = fileIndex->checkpoints().at(checkpoint);
    if ((!reader.isOpen() && !reader.open(openedName)) || !reader.seekTo(c.offset, c.records, c.lastMicros)) {
        emit logLine(tr("Не удалось открыть запись %1: %2")
                             .arg(QDir::toNativeSeparators(openedName), reader.errorString()));
        reader.close();
        stop();
        return false;
    }
    outOfTime = false;
    readNext();
    currentMicros = c.records > 0 ? c.lastMicros : (hasPending ? pending.micros : 0);
    previousMicros = currentMicros;
    originMicros = currentMicros;
    startCheckpoint = checkpoint;
    target = to;
    pauseAtTarget = true;
    playing = true;
    const bool was = paused;
    paused = false;
    if (was && to < 0)
        emit pausedChanged(false);
    emit aboutToStart();
    emit progress(permille());
    playClock.start();
    sinceProgress.start();
    timer.start(0);
    return true;
}

void CapturePlayer::reachTarget()
{
    target = -1;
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
    while (playing) {
        if (target >= 0 && (!hasPending || pending.micros > target)) {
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
        if (playSpeed > 0 && target < 0) {
            const double dueUs = double(pending.micros - originMicros) / playSpeed;
            const double nowUs = double(playClock.nsecsElapsed()) / 1000.0;
            if (dueUs > nowUs) {
                timer.start(int(std::min(std::ceil((dueUs - nowUs) / 1000.0), double(longestWaitMs))));
                return;
            }
        }
        const QByteArray data = pending.bytes;
        const qint64 gap = pending.micros - previousMicros;
        previousMicros = pending.micros;
        currentMicros = pending.micros;
        readNext();
        ++played;
        playedBytes += data.size();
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

qint64 CapturePlayer::findStep(qint64 from, int direction) const
{
    CaptureReader scan;
    if (!scanners || !scan.open(openedName))
        return -1;
    const QVector<CaptureIndex::Checkpoint> &places = fileIndex->checkpoints();
    int cp = fileIndex->checkpointBefore(direction > 0 ? from + 1 : from);
    for (; cp >= 0; --cp) {
        std::unique_ptr<CaptureScanner> scanner = scanners();
        scanner->begin(startMs);
        const CaptureIndex::Checkpoint &c = places.at(cp);
        scanner->resume(c.state);
        if (!scan.seekTo(c.offset, c.records, c.lastMicros))
            return -1;
        CaptureReader::Record record;
        qint64 found = -1;
        const CaptureScanner::Mark ignore = [](CaptureScanner::Trouble) {};
        while (scan.next(&record)) {
            if (direction < 0 && record.micros >= from)
                break;
            scanner->feed(record.bytes, record.micros, ignore);
            if (scanner->stepsInLastFeed() > 0) {
                if (direction > 0 && record.micros > from)
                    return record.micros;
                if (direction < 0)
                    found = record.micros;
            }
        }
        if (direction > 0 || found >= 0)
            return found;
    }
    return -1;
}

bool CapturePlayer::stepBy(int direction)
{
    if (!fileIndex || !open || direction == 0)
        return false;
    const qint64 at = findStep(currentMicros, direction);
    if (at < 0)
        return false;
    // A step always stands at its measurement or record.
    return restartFrom(qBound(0, chooseStart ? chooseStart(*fileIndex, at) : 0, fileIndex->checkpoints().size() - 1),
                       at);
}

void CapturePlayer::finish(bool stopped)
{
    timer.stop();
    const bool wasPlaying = playing;
    playing = false;
    staleAcks += qint64(inFlight.size());
    inFlight.clear();
    hasPending = false;
    target = -1;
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
        emit progress(permille());
        reader.close();
    }
    if (stopped && open) {
        open = false;
        indexer->cancel();
        fileIndex.reset();
        emit openChanged(false);
    }
    if (wasPlaying)
        emit finished();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/captureplayer.h"

#include <QDir>
#include <QFileInfo>

#include "capture/capturerecorder.h"

#include <algorithm>
#include <cmath>

CapturePlayer::CapturePlayer(QObject *parent)
    : QObject(parent)
{
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &CapturePlayer::step);
}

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

bool CapturePlayer::start(const QString &fileName, double speed)
{
    const QString shown = QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
    // Refused before anything else: the replay running now goes on.
    if (CaptureRecorder::isBeingWritten(fileName)) {
        emit logLine(tr("Запись %1 не воспроизводится: она ещё пишется; её можно открыть после остановки записи")
                             .arg(shown));
        return false;
    }
    if (playing)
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
    hasPending = reader.next(&pending);
    if (hasPending && !timeFits(pending.micros)) {
        hasPending = false;
        outOfTime = true;
    }
    firstMicros = hasPending ? pending.micros : 0;
    currentMicros = firstMicros;
    previousMicros = firstMicros;
    inFlight.clear();
    played = 0;
    playedBytes = 0;
    playing = true;
    emit logLine(tr("Воспроизведение записи %1 (%2)").arg(shown, speedText(speed)));
    emit aboutToStart();
    emit progress(0);
    playClock.start();
    sinceProgress.start();
    timer.start(0);
    return true;
}

void CapturePlayer::stop()
{
    if (playing)
        finish(true);
}

void CapturePlayer::acknowledge()
{
    if (inFlight.empty())
        return;
    inFlight.pop_front();
    if (playing && inFlight.empty() && !timer.isActive())
        timer.start(0);
}

void CapturePlayer::step()
{
    if (!playing)
        return;
    QElapsedTimer slice;
    slice.start();
    while (playing) {
        if (!hasPending) {
            // Finished only when the receiver has handled everything.
            if (inFlight.empty())
                finish(false);
            return;
        }
        // Chunks of the same millisecond share the clock and may be on their way together.
        if (!inFlight.empty() && startMs + pending.micros / 1000 != clock())
            return;
        if (playSpeed > 0) {
            const double dueUs = double(pending.micros - firstMicros) / playSpeed;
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
        hasPending = reader.next(&pending);
        if (hasPending && !timeFits(pending.micros)) {
            hasPending = false;
            outOfTime = true;
        }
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

void CapturePlayer::finish(bool stopped)
{
    timer.stop();
    playing = false;
    inFlight.clear();
    hasPending = false;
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
    emit finished();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SEEKBENCH_H
#define SEEKBENCH_H

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>

#include "bench/linefeed.h"
#include "capture/captureindex.h"
#include "capture/captureplayer.h"
#include "linkview/capturecontrols.h"
#include "linkview/replaybar.h"
#include "tests/support/linerecording.h"

// The seek rows of the benchmark table, for either window: a recording of two hours at the full
// line rate (less with --quick), opened in the real window; the index's build time and memory,
// and the median of 20 seeks to random moments, each from the call to the window standing at the
// target with every chunk before it handled.
template<typename Window>
void seekRows(const char *program, DeviceModel::Kind kind, bool quick)
{
    QTemporaryDir dir;
    LineRecording recording;
    recording.kind = kind;
    recording.seconds = quick ? 600 : 7200;
    recording.faults.badCrc = 0.005;
    const QString file = dir.filePath(QStringLiteral("seek.vcap"));
    QString error;
    if (!recording.write(file, &error)) {
        std::printf("%s\n", qPrintable(error));
        return;
    }
    const qint64 size = QFileInfo(file).size();

    Window window;
    window.show();
    CapturePlayer *player = window.capture()->player();
    QSignalSpy indexed(player, &CapturePlayer::indexReady);
    QSignalSpy positioned(window.replayBar(), &ReplayBar::positioned);
    QElapsedTimer clock;
    clock.start();
    window.replayAt(file, 1000000);
    if (!indexed.wait(300000) || (positioned.isEmpty() && !positioned.wait(60000))) {
        std::printf("%s: the recording did not open\n", program);
        return;
    }
    const double indexSeconds = clock.nsecsElapsed() / 1e9;
    const std::shared_ptr<const CaptureIndex> index = player->index();

    QRandomGenerator random(42);
    QVector<double> ms;
    for (int i = 0; i < 20; ++i) {
        const qint64 at = index->firstMicros() + qint64(random.bounded(double(index->lastMicros() - index->firstMicros())));
        positioned.clear();
        clock.restart();
        player->seek(at);
        if (positioned.isEmpty() && !positioned.wait(60000))
            break;
        ms << clock.nsecsElapsed() / 1e6;
        QCoreApplication::processEvents();
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms.isEmpty() ? 1e9 : (ms.at((ms.size() - 1) / 2) + ms.at(ms.size() / 2)) / 2;
    const double share = 100.0 * double(index->memoryBytes()) / double(size);
    printRow(qPrintable(QStringLiteral("%1 index of a %2 MB recording (%3 min)")
                                .arg(QLatin1String(program))
                                .arg(size / 1e6, 0, 'f', 1)
                                .arg(recording.seconds / 60)),
             QStringLiteral("%1 KB = %2 % of the file, built in %3 s")
                     .arg(index->memoryBytes() / 1024)
                     .arg(share, 0, 'f', 2)
                     .arg(indexSeconds, 0, 'f', 1),
             "<= 2 % of the file", share <= 2.0);
    printRow(qPrintable(QStringLiteral("%1 seek, median of %2 random seeks").arg(QLatin1String(program)).arg(ms.size())),
             QStringLiteral("%1 ms (slowest %2 ms)").arg(median, 0, 'f', 1).arg(ms.isEmpty() ? 0 : ms.last(), 0, 'f', 1),
             "<= 200 ms", ms.size() == 20 && median <= 200);
}

#endif // SEEKBENCH_H

// SPDX-License-Identifier: GPL-3.0-or-later
// viewer's rows of the benchmark table: the height decoder alone, and the whole window path at the
// line rate, from received chunk to label and plot, with the redraws the window really makes.
//   bench_viewer [--quick]
#include <QApplication>
#include <QElapsedTimer>
#include <QVector>

#include <qcustomplot.h>

#include "bench/linefeed.h"
#include "plot/plotcontrol.h"
#include "tools/devsim/devicemodel.h"
#include "viewer/heightdecoder.h"
#include "viewer/mainwindow.h"

namespace {

// Measures a decoder and a window on a synthetic record stream and prints one table row per run.
// main() sets the shared quick flag first, since both kinds of run read it to pick their duration.
// The input is built before a clock starts, so generating it is not measured; decoderAlone() then
// loops over it directly, while windowPath() sends it through the window's slot, first in real
// time and then flat out.
bool quick = false;

// Record i is asked for at i / 1920 seconds, so 4096 records stand for about 2.1 s of line time.
QByteArray heightStream(int records)
{
    DeviceModel device(DeviceModel::Height, 0, 1);
    QByteArray bytes;
    for (int i = 0; i < records; ++i)
        bytes += device.next(i / 1920.0).value(0);
    return bytes;
}

void decoderAlone()
{
    struct Counter : HeightDecoder::Sink
    {
        qint64 records = 0;
        void recordDecoded(float) override { ++records; }
    } counter;
    HeightDecoder decoder;
    const QByteArray stream = heightStream(4096);
    // Chunks as the port delivers them: what the line brings in 5 ms.
    const int chunk = 58;
    QElapsedTimer clock;
    clock.start();
    // The time is checked only between passes, so the last pass overruns the limit; the rate stays
    // right because it divides by the time read after the loop.
    while (clock.elapsed() < (quick ? 300 : 2000)) {
        for (int offset = 0; offset < stream.size(); offset += chunk)
            decoder.feed(stream.constData() + offset, qMin(chunk, stream.size() - offset), counter);
    }
    const double perSecond = counter.records / (clock.nsecsElapsed() / 1e9);
    printRow("viewer height decoder alone (HeightDecoder, 5-ms chunks)",
             QStringLiteral("%1 M records/s = %2x line rate")
                     .arg(perSecond / 1e6, 0, 'f', 2)
                     .arg(perSecond / 1920, 0, 'f', 0),
             ">= 1 M records/s", perSecond >= 1e6);
}

void windowPath(bool paused)
{
    MainWindow window;
    window.show();
    if (paused)
        window.plotControls()->setPaused(true);
    QCoreApplication::processEvents();
    // Counting starts once the pending events are handled, so the paints made up to there do not
    // fail the paused row, which wants exactly zero.
    PaintCounter pictures(window.findChild<QCustomPlot *>(QStringLiteral("widget_plotter")));
    const double seconds = quick ? 3 : 10;
    const QByteArray stream = heightStream(int(1920 * seconds) + 1);
    const auto receive = [&](const QByteArray &chunk) {
        QMetaObject::invokeMethod(&window, "on_logRx", Qt::DirectConnection, Q_ARG(QByteArray, chunk));
    };
    const double cpu = feedAtLineRate(stream, 11520, seconds, receive);
    // Taken before the flat-out feed, whose paints would inflate the live rate; the paused check
    // below uses the final count and so covers both feeds.
    const double shown = pictures.count / seconds;
    const double multiple = feedFlatOut(stream, 11520, quick ? 1 : 3, receive);
    printRow(paused ? "viewer window path, paused" : "viewer window path (sweeps of 1000 points)",
             QStringLiteral("%1 CPU-s/s live, %2 pictures/s; %3x flat out")
                     .arg(cpu, 0, 'f', 4)
                     .arg(shown, 0, 'f', 0)
                     .arg(multiple, 0, 'f', 0),
             paused ? "no plot picture while paused" : ">= 100x line rate flat out",
             paused ? pictures.count == 0 : multiple >= 100);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    quick = QCoreApplication::arguments().contains(QStringLiteral("--quick"));
    decoderAlone();
    windowPath(false);
    windowPath(true);
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// viewer_ext's rows of the benchmark table: the frame decoder alone, the whole window path at the
// line rate (empty plot, ten minutes of points, ten minutes with the objects shown), and the
// plotter's append and redraw cost by the number of points held.
//   bench_viewer_ext [--quick]
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QVector>

#include <algorithm>
#include <cmath>

#include <qcustomplot.h>

#include "bench/linefeed.h"
#include "plot/plotcontrol.h"
#include "tools/devsim/devicemodel.h"
#include "viewer_ext/graph_plotter.h"
#include "viewer_ext/mainwindow.h"
#include "viewer_ext/serialtop.h"

namespace {

constexpr double lineFramesPerSecond = 748;
constexpr double lineBytesPerSecond = 115200.0 / 11; // 8N2: 11 bits a byte
constexpr qint64 startMs = 1700000000000;
// Ten minutes of points at the line rate: 149.6 results and 448.8 objects a second.
constexpr double tenMinutesSpanMs = 570000;

bool quick = false;

// The simulator's measurements: a header, three objects and a result each.
QByteArray trackerStream(int measurements)
{
    DeviceModel device(DeviceModel::Tracker, 3, 1);
    QByteArray bytes;
    for (int i = 0; i < measurements; ++i)
        for (const QByteArray &frame : device.next(i / 149.6))
            bytes += frame;
    return bytes;
}

// Smooth distances, as moving targets give: a triangle wave per object.
double path(int object, double t)
{
    const double period = 7.0 + 3.0 * object;
    const double x = std::fmod(t + object * 2.1, period) / period;
    return 40 + 440 * (x < 0.5 ? 2 * x : 2 - 2 * x);
}

// Fills slot 0 with one result and slot 1 with three objects per measurement, spread over spanMs
// before the plotter's clock reads endMs.
void fillStore(graph_plotter *plotter, int points, double endMs, double spanMs)
{
    const int measurements = points / 4;
    for (int i = 0; i < measurements; ++i) {
        const double t = endMs - spanMs + spanMs * i / qMax(1, measurements);
        const double s = t / 1000.0;
        plotter->AddPoint(0, t, path(0, s));
        for (int k = 0; k < 3; ++k)
            plotter->AddPoint(1, t, path(k, s));
    }
}

void decoderAlone()
{
    SerialTop decoder;
    const QByteArray stream = trackerStream(1024);
    // Chunks as the port delivers them: what the line brings in 5 ms.
    const int chunk = int(lineBytesPerSecond * 0.005);
    QElapsedTimer clock;
    clock.start();
    qint64 bytes = 0;
    while (clock.elapsed() < (quick ? 300 : 2000)) {
        for (int offset = 0; offset < stream.size(); offset += chunk) {
            QMetaObject::invokeMethod(
                    &decoder, "_logRx", Qt::DirectConnection,
                    Q_ARG(QByteArray,
                          QByteArray::fromRawData(stream.constData() + offset, qMin(chunk, stream.size() - offset))));
        }
        bytes += stream.size();
    }
    const double framesPerSecond = bytes / 14.0 / (clock.nsecsElapsed() / 1e9);
    printRow("viewer_ext frame decoder alone (_logRx, 5-ms chunks)",
             QStringLiteral("%1 M frames/s = %2x line rate")
                     .arg(framesPerSecond / 1e6, 0, 'f', 2)
                     .arg(framesPerSecond / lineFramesPerSecond, 0, 'f', 0),
             ">= 1 M frames/s", framesPerSecond >= 1e6);
}

void windowPath(const char *what, int heldPoints, bool objectsShown, const char *goal, double maxCpu,
                bool paused = false)
{
    MainWindow window;
    window.show();
    QCoreApplication::processEvents();
    graph_plotter *plotter = window.graphPlotter();
    QElapsedTimer real;
    double offsetMs = 0;
    window.setClock([&] { return qint64(startMs + offsetMs + (real.isValid() ? real.elapsed() : 0)); });

    // The decoder's signals reach the window's slots as the queued connections would deliver them.
    SerialTop decoder;
    QObject::connect(&decoder, &SerialTop::rcvNewMeas, &window,
                     [&] { QMetaObject::invokeMethod(&window, "on_rcvNewMeas", Qt::DirectConnection); });
    QObject::connect(&decoder, &SerialTop::rcvObjs, &window,
                     [&](QVector<int> id, QVector<float> r, QVector<float> v, QVector<float> snr, int size) {
                         QMetaObject::invokeMethod(&window, "on_rcvObjs", Qt::DirectConnection, Q_ARG(QVector<int>, id),
                                                   Q_ARG(QVector<float>, r), Q_ARG(QVector<float>, v),
                                                   Q_ARG(QVector<float>, snr), Q_ARG(int, size));
                     });
    QObject::connect(&decoder, &SerialTop::rcvSels, &window, [&](int id, float r, float v, float snr) {
        QMetaObject::invokeMethod(&window, "on_rcvSels", Qt::DirectConnection, Q_ARG(int, id), Q_ARG(float, r),
                                  Q_ARG(float, v), Q_ARG(float, snr));
    });

    // The first result arms the time base; the store then gets its history before the present.
    QMetaObject::invokeMethod(&window, "on_rcvSels", Qt::DirectConnection, Q_ARG(int, 1), Q_ARG(float, 100.f),
                              Q_ARG(float, 0.f), Q_ARG(float, 0.f));
    if (heldPoints > 0) {
        offsetMs = tenMinutesSpanMs;
        fillStore(plotter, heldPoints, double(startMs) + offsetMs, tenMinutesSpanMs);
    }
    if (objectsShown)
        window.findChild<QCheckBox *>(QStringLiteral("checkBox_VisibleObj"))->click();
    if (paused)
        window.plotControls()->setPaused(true);
    QCoreApplication::processEvents();

    PaintCounter pictures(window.findChild<QCustomPlot *>(QStringLiteral("widget_plot")));
    const double seconds = quick ? 3 : 10;
    const QByteArray stream = trackerStream(int(149.6 * seconds) + 1);
    const auto receive = [&](const QByteArray &chunk) {
        QMetaObject::invokeMethod(&decoder, "_logRx", Qt::DirectConnection, Q_ARG(QByteArray, chunk));
    };
    real.start();
    const double cpu = feedAtLineRate(stream, lineBytesPerSecond, seconds, receive);
    const double shown = pictures.count / seconds;
    // The history stays at ten minutes: the clock is held at the present while data rushes in.
    offsetMs += real.elapsed();
    real.invalidate();
    const double multiple = feedFlatOut(stream, lineBytesPerSecond, quick ? 1 : 3, receive);
    printRow(what,
             QStringLiteral("%1 CPU-s/s live, %2 pictures/s; %3x flat out")
                     .arg(cpu, 0, 'f', 4)
                     .arg(shown, 0, 'f', 0)
                     .arg(multiple, 0, 'f', 0),
             goal,
             paused               ? pictures.count == 0
                     : maxCpu > 0 ? cpu <= maxCpu
                                  : multiple >= 100);
}

void plotterBySize()
{
    const int sizes[] = {1000, 10000, 100000, 450000};
    double appendNs[4] = {};
    for (int s = 0; s < 4; ++s) {
        QCustomPlot plot;
        plot.resize(620, 420);
        graph_plotter plotter;
        double nowMs = double(startMs);
        plotter.setClock([&nowMs] { return qint64(nowMs); });
        plotter.SetPlot(&plot);
        plotter.SetVisibleGraphOnly(1, true);
        plot.show();
        QCoreApplication::processEvents();
        nowMs += tenMinutesSpanMs;
        fillStore(&plotter, sizes[s], nowMs, tenMinutesSpanMs);

        // Appends at the present, as the window makes them: a result and three objects a measurement.
        // CPU time, not wall time, so that other work on a shared machine does not count; the median
        // of ten blocks.
        const int measurements = quick ? 500 : 2500;
        QVector<double> blockNs;
        for (int block = 0; block < 10; ++block) {
            const double cpu0 = processCpuSeconds();
            for (int i = 0; i < measurements; ++i) {
                nowMs += 1000.0 / 149.6;
                plotter.AddPoint(0, nowMs, 100);
                for (int k = 0; k < 3; ++k)
                    plotter.AddPoint(1, nowMs, 200 + k);
            }
            blockNs << (processCpuSeconds() - cpu0) * 1e9 / (4.0 * measurements);
        }
        std::sort(blockNs.begin(), blockNs.end());
        appendNs[s] = blockNs.at(blockNs.size() / 2);

        // One redraw of the 20-second window at the present, the objects shown: the median of several.
        plotter.GraphsReplot();
        QVector<double> ms;
        for (int i = 0; i < 7; ++i) {
            const double cpu0 = processCpuSeconds();
            plot.replot(QCustomPlot::rpImmediateRefresh);
            ms << (processCpuSeconds() - cpu0) * 1e3;
        }
        std::sort(ms.begin(), ms.end());
        const QByteArray what =
                QStringLiteral("graph_plotter, %1 points held: append / one redraw").arg(sizes[s]).toUtf8();
        const bool appendMet = s == 0 || appendNs[s] <= 2 * appendNs[0];
        printRow(what.constData(),
                 QStringLiteral("%1 ns per point / %2 ms")
                         .arg(appendNs[s], 0, 'f', 0)
                         .arg(ms.at(ms.size() / 2), 0, 'f', 2),
                 s == 0 ? "(append baseline)" : "append <= 2x that at 1k", appendMet);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    quick = args.contains(QStringLiteral("--quick"));
    // --case <name> runs one part alone, for a profiler.
    const QString only = args.value(args.indexOf(QStringLiteral("--case")) + 1);
    const auto wanted = [&](const char *name) {
        return !args.contains(QStringLiteral("--case")) || only == QLatin1String(name);
    };
    if (wanted("decoder"))
        decoderAlone();
    if (wanted("empty"))
        windowPath("viewer_ext window path, empty plot", 0, false, ">= 100x line rate flat out", 0);
    if (wanted("ten"))
        windowPath("viewer_ext window path, ten minutes held", 359000, false, ">= 100x line rate flat out", 0);
    // Not a goal of its own offscreen; the live goal with the objects shown is 0.10 CPU-s/s.
    if (wanted("objects"))
        windowPath("viewer_ext window path, ten minutes held, objects shown", 359000, true, "<= 0.10 CPU-s/s live",
                   0.10);
    if (wanted("paused"))
        windowPath("viewer_ext window path, ten minutes, objects shown, paused", 359000, true,
                   "no plot picture while paused", 0, true);
    if (wanted("plotter"))
        plotterBySize();
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "pacing/runreport.h"

#include <QFile>
#include <QTextStream>

#include "files/atomicfile.h"
#include "pacing/picturepace.h"

#include <cstdio>

namespace {

// A picture counts as one of a flowing stream if a chunk came within this time before it.
constexpr qint64 flowingNs = 200 * 1000 * 1000;

constexpr int binsPerMs = 10;
constexpr int histogramBins = 2000 * binsPerMs;

// The upper edge of the bin that holds the given share of the samples.
double percentile(const QVector<qint64> &histogram, qint64 samples, double share)
{
    const qint64 wanted = qint64(share * double(samples));
    qint64 seen = 0;
    for (int i = 0; i < histogram.size(); ++i) {
        seen += histogram.at(i);
        if (seen > wanted)
            return double(i + 1) / binsPerMs;
    }
    return double(histogram.size()) / binsPerMs;
}

} // namespace

RunReport *RunReport::create(PicturePace *pace, QObject *parent)
{
    const QString fileName = qEnvironmentVariable("VIEWERS_RUN_REPORT");
    if (fileName.isEmpty() || !pace)
        return nullptr;
    return new RunReport(pace, fileName, parent);
}

RunReport::RunReport(PicturePace *pace, const QString &fileName, QObject *parent)
    : QObject(parent)
    , fileName(fileName)
    , latencyHistogram(histogramBins, 0)
{
    connect(pace, &PicturePace::shown, this, &RunReport::pictureShown);
    connect(&writer, &QTimer::timeout, this, &RunReport::write);
    writer.start(1000);
    write();
}

void RunReport::arrived(qint64 atNs, int count)
{
    if (chunks == 0)
        firstArrivalNs = atNs;
    lastArrivalNs = atNs;
    Q_UNUSED(count)
    ++chunks;
    waiting.append(atNs);
}

void RunReport::handled()
{
    waitingHandled = waiting.size();
}

void RunReport::setCounts(qint64 totalBytes, qint64 totalFrames)
{
    bytes = totalBytes;
    frames = totalFrames;
}

void RunReport::pictureShown()
{
    const qint64 now = clockNs();
    ++pictures;
    if (chunks > 0 && now - lastArrivalNs < flowingNs)
        ++picturesWhileFlowing;
    for (int i = 0; i < waitingHandled; ++i) {
        const double ms = double(now - waiting.at(i)) / 1e6;
        ++latencyHistogram[qBound(0, int(ms * binsPerMs), histogramBins - 1)];
        ++latencySamples;
        latencyMaxMs = qMax(latencyMaxMs, float(ms));
    }
    waiting.remove(0, waitingHandled);
    waitingHandled = 0;
}

void RunReport::write()
{
    // Written beside and renamed over, so that a reader never sees half a report; not synced to
    // the disk: a sync once a second in the GUI thread stalls the very pictures whose delay the
    // report measures. A name that holds no regular file (a link, a FIFO, a device) is left alone.
    AtomicFile file(fileName);
    file.setSyncToDisk(false);
    QByteArray text;
    QTextStream out(&text);
    const double flowingSeconds = double(lastArrivalNs - firstArrivalNs) / 1e9;
    out << "chunks " << chunks << '\n'
        << "bytes " << bytes << '\n'
        << "frames " << frames << '\n'
        << "pictures " << pictures << '\n'
        << "flowing_s " << flowingSeconds << '\n'
        << "pictures_per_s " << (flowingSeconds > 0 ? double(picturesWhileFlowing) / flowingSeconds : 0.0) << '\n'
        << "latency_samples " << latencySamples << '\n'
        << "latency_ms_p50 " << percentile(latencyHistogram, latencySamples, 0.50) << '\n'
        << "latency_ms_p99 " << percentile(latencyHistogram, latencySamples, 0.99) << '\n'
        << "latency_ms_max " << latencyMaxMs << '\n';
    out.flush();
    if (file.open() && file.write(text) && file.commit()) {
        refused.clear();
        return;
    }
    // Told once per reason, on standard error: the report is for measurements, not for the window.
    if (file.error() == refused)
        return;
    refused = file.error();
    const QByteArray line =
            QStringLiteral("VIEWERS_RUN_REPORT: %1 is not written: %2\n").arg(fileName, refused).toLocal8Bit();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

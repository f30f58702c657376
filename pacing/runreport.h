// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef RUNREPORT_H
#define RUNREPORT_H

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

#include <chrono>

class PicturePace;

// What a live run delivered, for measurements: with VIEWERS_RUN_REPORT=<file> in the environment
// a window writes into that file, once a second, how many chunks, bytes and frames it received,
// how many pictures it showed, and the time from a chunk's arrival at the port to the end of the
// picture that shows it. Without the variable nothing is created. Only a regular file is written
// there: a link, a FIFO or a device under the name is left alone with one line on standard error.
class RunReport : public QObject
{
    Q_OBJECT

public:
    static RunReport *create(PicturePace *pace, QObject *parent);

    // Takes the arrival of every chunk from the front object's chunkArrived(firstReadNs, bytes),
    // in its own thread: the time of the chunk's first read at the port, before any gathering.
    template<typename Front>
    void watchArrivals(Front *front)
    {
        RunReport *report = this;
        connect(front, &Front::chunkArrived, front, [report](qint64 at, int count) {
            QMetaObject::invokeMethod(
                    report, [report, at, count] { report->arrived(at, count); }, Qt::QueuedConnection);
        });
    }

    // Everything that arrived so far has been handed to the widgets.
    void handled();
    // The program's own counts of bytes and valid frames (records) since it started, taken
    // together: bytes counted on arrival beside frames counted later would drift apart.
    void setCounts(qint64 totalBytes, qint64 totalFrames);

    static qint64 clockNs()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
    }

private:
    RunReport(PicturePace *pace, const QString &fileName, QObject *parent);
    void arrived(qint64 atNs, int bytes);
    void pictureShown();
    void write();

    QString fileName;
    QString refused; // why the last write failed, told once
    QTimer writer;
    QVector<qint64> waiting; // arrival times of chunks not yet on the screen
    int waitingHandled = 0;
    QVector<qint64> latencyHistogram; // 0.1 ms bins; the last one takes everything longer
    qint64 latencySamples = 0;
    float latencyMaxMs = 0;
    qint64 chunks = 0;
    qint64 bytes = 0;
    qint64 frames = 0;
    qint64 pictures = 0;
    qint64 picturesWhileFlowing = 0;
    qint64 firstArrivalNs = 0;
    qint64 lastArrivalNs = 0;
};

#endif // RUNREPORT_H

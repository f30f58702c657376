// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LINEFEED_H
#define LINEFEED_H

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <functional>

// CPU seconds of the whole process, every thread included.
inline double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Plays a byte stream into a receiver in real time at a given byte rate, in chunks every 5 ms as
// a port delivers them, with the event loop running in between (so the program's own timers and
// redraws happen as they would live). Returns the process CPU seconds used per second of wall time.
inline double feedAtLineRate(const QByteArray &stream, double bytesPerSecond, double seconds,
                             const std::function<void(const QByteArray &)> &receive)
{
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QElapsedTimer clock;
    qint64 sent = 0;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const double elapsed = clock.nsecsElapsed() / 1e9;
        if (elapsed >= seconds) {
            loop.quit();
            return;
        }
        const qint64 due = qint64(elapsed * bytesPerSecond);
        while (sent < due) {
            const int offset = int(sent % stream.size());
            const int n = int(qMin<qint64>(due - sent, stream.size() - offset));
            receive(QByteArray::fromRawData(stream.constData() + offset, n));
            sent += n;
        }
    });
    const double cpu0 = processCpuSeconds();
    clock.start();
    tick.start(5);
    loop.exec();
    const double wall = clock.nsecsElapsed() / 1e9;
    return (processCpuSeconds() - cpu0) / wall;
}

// Plays the stream as fast as the receiver takes it, in the same 5-ms chunks, with the event loop
// run after each (so the paced redraws keep coming at their own rate). Returns how many seconds of
// line-rate data one CPU second handles: the multiple of the line rate the path could take.
inline double feedFlatOut(const QByteArray &stream, double bytesPerSecond, double wallSeconds,
                          const std::function<void(const QByteArray &)> &receive)
{
    const int chunk = qMax(1, int(bytesPerSecond * 0.005));
    QElapsedTimer clock;
    qint64 sent = 0;
    const double cpu0 = processCpuSeconds();
    clock.start();
    while (clock.nsecsElapsed() < qint64(wallSeconds * 1e9)) {
        const int offset = int(sent % stream.size());
        const int n = qMin(chunk, stream.size() - offset);
        receive(QByteArray::fromRawData(stream.constData() + offset, n));
        sent += n;
        QCoreApplication::processEvents();
    }
    return (double(sent) / bytesPerSecond) / (processCpuSeconds() - cpu0);
}

// Counts the pictures a widget paints.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QObject *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// One row of the benchmark table: what, the figure, the goal and whether it is met.
inline void printRow(const char *what, const QString &figure, const char *goal, bool met)
{
    std::printf("| %-58s | %-40s | %-30s | %-4s |\n", what, qPrintable(figure), goal, met ? "yes" : "NO");
    std::fflush(stdout);
}

#endif // LINEFEED_H

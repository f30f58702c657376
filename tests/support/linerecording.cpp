// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/linerecording.h"

#include <QFile>
#include <QRandomGenerator>

#include "capture/capturewriter.h"

// Feeds the model's frames through the fault injector and writes the bytes as time-stamped chunks,
// without waiting in real time. Two clocks run: the line's, which includes the silences and stamps
// the chunks, and the device's, which drives the model and stands still during a silence.
bool LineRecording::write(const QString &file, QString *error) const
{
    CaptureWriter writer;
    if (!writer.open(file, startMs)) {
        *error = QStringLiteral("cannot open ") + file;
        return false;
    }
    DeviceModel model(kind, 3, seed);
    FaultInjector injector(kind, faults, seed + 1);
    QRandomGenerator random(seed + 2);
    // 8N2 for the tracker, 8N1 for the height sensor, at 115200 baud.
    const double byteMicros = (kind == DeviceModel::Tracker ? 11.0 : 10.0) * 1e6 / 115200.0;
    double lineMicros = 0;    // time the line has run, gaps included
    double deviceSeconds = 0; // the model's time, without the gaps
    // bounded(10) gives 0 to 9, so a chunk spans 1 to 10 ms.
    double nextChunk = 1000.0 * (1 + random.bounded(10));
    QByteArray pending;
    int gap = 0;
    while (lineMicros < seconds * 1e6) {
        int messageBytes = 0;
        for (const QByteArray &frame : model.next(deviceSeconds)) {
            messageBytes += frame.size();
            const QByteArray bytes = injector.apply(frame);
            for (const char byte : bytes) {
                pending.append(byte);
                // An 11-bit byte takes about 95.5 microseconds, so a 5 ms chunk is full at its
                // 53rd byte.
                lineMicros += byteMicros;
                if (lineMicros >= nextChunk) {
                    if (!writer.write(qint64(lineMicros), pending)) {
                        *error = QStringLiteral("cannot write ") + file;
                        return false;
                    }
                    pending.clear();
                    nextChunk = lineMicros + 1000.0 * (1 + random.bounded(10));
                }
            }
        }
        // Counted from the frames before the faults, so lost or added bytes shift the line's clock
        // but not the model's.
        deviceSeconds += double(messageBytes) * byteMicros / 1e6;
        // Looked at only between messages, one gap at a time. The list has to be in ascending
        // order, as an entry waits for those before it.
        if (gap < gaps.size() && lineMicros >= gaps.at(gap).first * 1e6) {
            // What was sent before the silence arrives before it.
            if (!pending.isEmpty() && !writer.write(qint64(lineMicros), pending)) {
                *error = QStringLiteral("cannot write ") + file;
                return false;
            }
            pending.clear();
            lineMicros += gaps.at(gap).second * 1e6;
            nextChunk = lineMicros + 1000.0 * (1 + random.bounded(10));
            ++gap;
        }
    }
    if (!pending.isEmpty() && !writer.write(qint64(lineMicros), pending)) {
        *error = QStringLiteral("cannot write ") + file;
        return false;
    }
    if (!writer.close()) {
        *error = QStringLiteral("cannot close ") + file;
        return false;
    }
    // Appended only after close() has succeeded, so that the seven bytes come after all the
    // writer's output.
    if (damagedEnd) {
        QFile f(file);
        if (!f.open(QIODevice::Append) || f.write(QByteArray(7, '\x01')) != 7) {
            *error = QStringLiteral("cannot damage ") + file;
            return false;
        }
    }
    return true;
}

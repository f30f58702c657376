// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CAPTURERECORDER_H
#define CAPTURERECORDER_H

#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include "capture/capturewriter.h"
#include "files/fileclaim.h"

// Records received chunks into a capture file, in the GUI thread. Chunks carry their arrival
// stamp (stamp(), taken where they arrived); the file is flushed twice a second, and a write
// failure ends the recording with one log line and its reason. The file is written under a
// temporary name beside its own (partName()) and takes its name when the recording ends: a
// recording is never seen half-written under its name, and a crash leaves it as the .part file.
// A name another window or program records into is refused, and a file that appeared under the
// name while recording is never replaced: the recording then stays under its temporary name.
class CaptureRecorder : public QObject
{
    Q_OBJECT

public:
    static constexpr int flushMs = 500;

    explicit CaptureRecorder(QObject *parent = nullptr);
    ~CaptureRecorder() override;

    // Microseconds of a monotonic clock, comparable between threads.
    static qint64 stamp();

    bool isRecording() const { return writer.isOpen(); }
    // The name the recording takes when it ends.
    QString fileName() const { return target; }
    QString partName() const { return writer.fileName(); }
    qint64 size() const { return writer.size(); }
    // Time 0 of the records: the wall clock in ms, and the stamp() taken with it.
    qint64 startMsecsSinceEpoch() const { return startMs; }
    qint64 startStampMicros() const { return startStamp; }

    // Whether a recorder, in this program or another, is writing this file now (under its
    // temporary name, or the temporary file itself): such a file ends in a record still being
    // written, and a replay of it would stop at a false damage.
    static bool isBeingWritten(const QString &fileName);

public slots:
    bool start(const QString &fileName);
    void record(const QByteArray &chunk, qint64 arrivalStamp);
    void stop();
    // Ends the recording because a replay takes the link's place: the log line says so.
    void stopForReplay();

signals:
    void logLine(QString text);
    void recordingChanged(bool recording);
    // The size of the file, header included, while recording.
    void sizeChanged(qint64 bytes);

private:
    void fail();
    void flushNow();
    void finish(bool forReplay);
    bool putUnderItsName(QString *reason);
    void holdLock();
    void releaseLock();

    CaptureWriter writer;
    QString target;
    // The name as it was when the recording began: at the end it replaces only that.
    FileClaim claim;
    qint64 startStamp = 0;
    qint64 startMs = 0;
    QTimer flushTimer;
    // A second handle on the file that holds the advisory lock other players look for.
    QFile lock;
    QStringList heldPaths;
};

#endif // CAPTURERECORDER_H

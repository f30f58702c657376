#ifndef CAPTURERECORDER_H
#define CAPTURERECORDER_H

#include <QObject>
#include <QString>
#include <QTimer>

#include "capturewriter.h"

// Records received chunks into a capture file, in the GUI thread. Chunks carry their arrival
// stamp (stamp(), taken where they arrived); the file is flushed twice a second, and a write
// failure ends the recording with one log line and its reason.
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
    QString fileName() const { return writer.fileName(); }
    qint64 size() const { return writer.size(); }

public slots:
    bool start(const QString &fileName);
    void record(const QByteArray &chunk, qint64 arrivalStamp);
    void stop();

signals:
    void logLine(QString text);
    void recordingChanged(bool recording);
    // The size of the file, header included, while recording.
    void sizeChanged(qint64 bytes);

private:
    void fail();
    void flushNow();

    CaptureWriter writer;
    qint64 startStamp = 0;
    QTimer flushTimer;
};

#endif // CAPTURERECORDER_H

#ifndef HEIGHTDECODER_H
#define HEIGHTDECODER_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Finds the six-byte height records (lead byte 0xFE, height in centimetres at bytes 2 and 3,
// low byte first) in the received stream. A record is passed on only when the stream confirms
// its end: the next record's lead byte follows it, or the stream pauses right after it. A record
// that is not followed by a lead byte is dropped and the decoder hunts for a lead byte that the
// stream confirms, so a lost or extra byte costs the records it touched and nothing else.
// Lives in the GUI thread with the window that feeds it.
class HeightDecoder : public QObject
{
    Q_OBJECT

public:
    static constexpr int recordSize = 6;
    static constexpr uchar leadByte = 0xFE;
    // The pause after which a record at the end of the received bytes is taken as whole.
    static constexpr int settleMs = 20;
    static constexpr int resyncReportMs = 1000;

    explicit HeightDecoder(QObject *parent = nullptr);

    void feed(const QByteArray &chunk);
    // Passes on a record that ends exactly at the end of what was received, as the pause does.
    void flush();
    // Forgets a partial record, e.g. one cut off by a reconnect. Counters keep their totals.
    void reset();
    // Off while a recording is replayed: the recorded pauses close the records then (flush()),
    // not the pace of the replay.
    void setPauseTimer(bool on);

    // Times the decoder lost the record boundaries and had to hunt again, since it was created.
    qint64 resyncs() const { return resyncCount; }
    qint64 records() const { return recordCount; }

signals:
    void heightDecoded(float metres);
    // At most once a second: resyncs since the last report, and the total.
    void resyncReport(int recent, qint64 total);

private:
    void process();
    void noteResync();
    void reportResyncs();

    QByteArray pending;
    // Bytes are being skipped; the run counts as one resync.
    bool hunting = false;
    // Until the first record is confirmed, skipped bytes are only the way into the stream.
    bool aligned = false;
    qint64 resyncCount = 0;
    qint64 recordCount = 0;
    int unreported = 0;
    bool pauseTimer = true;
    QTimer settle;
    QTimer reportLater;
    QElapsedTimer sinceReport;
};

#endif // HEIGHTDECODER_H

#ifndef DECODERUN_H
#define DECODERUN_H

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "capturewriter.h"
#include "csvout.h"
#include "decodeoptions.h"
#include "heightcsv.h"
#include "heightdecoder.h"
#include "trackercsv.h"
#include "trackerframedecoder.h"

class SerialWorker;

// One run of vandor-decode: the chosen source through the device's decoder into CSV.
class DecodeRun : public QObject
{
    Q_OBJECT

public:
    explicit DecodeRun(const DecodeOptions &options);
    ~DecodeRun() override;

    // Opens the output; false with the reason on standard error.
    bool openOutput();
    // Decodes a file or standard input to its end (or Ctrl+C); returns the exit status.
    int decodeInput();
    // Opens the port and decodes in the event loop until Ctrl+C or a lost link, which emit
    // finished() with the exit status. False (with the reason said) if the port did not open.
    bool startPort();

    // The totals, one line, for standard error.
    QString counts() const;

    // Set by SIGINT and SIGTERM.
    static void installInterruptHandlers();
    static bool interrupted();

signals:
    void finished(int status);

private:
    void feed(const char *data, int size);
    void pause();
    int endRun(int status);
    void onChunk(const QByteArray &data);
    int decodeCapture(const QString &fileName);
    int decodeStream(std::FILE *in, const QString &name);

    DecodeOptions options;
    std::FILE *out = nullptr;
    std::unique_ptr<CsvOut> csv;
    TrackerFrameDecoder trackerDecoder;
    HeightDecoder heightDecoder;
    std::unique_ptr<TrackerCsv> trackerRows;
    std::unique_ptr<HeightCsv> heightRows;
    qint64 bytes = 0;

    SerialWorker *worker = nullptr;
    CaptureWriter recording;
    QElapsedTimer sinceOpen;
    qint64 openedMs = 0;
    QTimer settle;
    QTimer watch;
    QString lostReason;
};

#endif // DECODERUN_H

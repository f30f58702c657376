// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DECODERUN_H
#define DECODERUN_H

#include <QObject>
#include <QTimer>

#include <limits>
#include <memory>

#include "tools/decode/csvout.h"
#include "tools/decode/decodeoptions.h"
#include "tools/decode/heightcsv.h"
#include "tools/decode/outputfile.h"
#include "tools/decode/trackercsv.h"
#include "viewer/heightdecoder.h"
#include "viewer_ext/trackerframedecoder.h"

class CaptureRecorder;
class QSocketNotifier;
class SerialWorker;

// One run of vandor-decode: the chosen source through the device's decoder into CSV. The output
// is opened only once the input has opened, so a source that fails leaves no output behind.
class DecodeRun : public QObject
{
    Q_OBJECT

public:
    explicit DecodeRun(const DecodeOptions &options);
    ~DecodeRun() override;

    // Decodes a file or standard input to its end (or Ctrl+C); returns the exit status.
    int decodeInput();
    // Opens the port, the output and the recording, and decodes in the event loop until Ctrl+C
    // or a lost link, which emit finished() with the exit status. False (with the reason said)
    // if any of them did not open.
    bool startPort();

    // The totals, one line, for standard error.
    QString counts() const;

    // SIGINT and SIGTERM end the run at once, with the counts; a second one ends the process.
    static void installInterruptHandlers();
    static bool interrupted();

signals:
    void finished(int status);

private:
    bool openOutput();
    void feed(const char *data, int size);
    void pause();
    int endRun(int status);
    void finishPort(int status);
    void onChunk(const QByteArray &data);
    void recordPiece(qint64 micros, const char *data, int size);

    DecodeOptions options;
    OutputFile output;
    std::unique_ptr<CsvOut> csv;
    TrackerFrameDecoder trackerDecoder;
    HeightDecoder heightDecoder;
    std::unique_ptr<TrackerCsv> trackerRows;
    std::unique_ptr<HeightCsv> heightRows;
    qint64 bytes = 0;
    // A recording's start, and the time of its last record.
    qint64 startMs = 0;
    qint64 lastMicros = -1;
    // Set when the input was refused before any of its bytes were decoded: no CSV at all then.
    bool refused = false;
    bool ended = false;
    // --from and --to, in µs of the recording, known from its first record on.
    bool hasRange = false;
    bool rangeKnown = false;
    bool rawInRange = false;
    qint64 fromMicros = std::numeric_limits<qint64>::min();
    qint64 toMicros = std::numeric_limits<qint64>::max();

    SerialWorker *worker = nullptr;
    CaptureRecorder *recorder = nullptr;
    QSocketNotifier *interruptWatch = nullptr;
    // The wall clock and the CaptureRecorder::stamp() of time 0 of a port's rows.
    qint64 openedMs = 0;
    qint64 openedStamp = 0;
    QTimer settle;
    int failureKind = -1;
    QString failureDetail;
};

#endif // DECODERUN_H

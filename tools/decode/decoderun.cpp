#include "decoderun.h"

#include <QDateTime>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "capturereader.h"
#include "linesettings.h"
#include "serialworker.h"

namespace {

volatile std::sig_atomic_t interruptFlag = 0;

extern "C" void onInterrupt(int)
{
    interruptFlag = 1;
}

void say(const QString &text)
{
    std::fprintf(stderr, "vandor-decode: %s\n", qPrintable(text));
}

constexpr int blockBytes = 64 * 1024;

} // namespace

DecodeRun::DecodeRun(const DecodeOptions &o)
    : options(o)
{
    settle.setSingleShot(true);
    settle.setInterval(HeightDecoder::settleMs);
    connect(&settle, &QTimer::timeout, this, &DecodeRun::pause);
    watch.setInterval(200);
    connect(&watch, &QTimer::timeout, this, [this] {
        if (interrupted()) {
            emit finished(endRun(0));
            return;
        }
        // Rows reach a reader following the file within a moment, and a night's recording loses
        // at most that moment to a crash or a pulled plug.
        if (!csv->flush()) {
            emit finished(endRun(1));
            return;
        }
        if (recording.isOpen() && !recording.flush()) {
            say(QStringLiteral("recording into %1 failed: %2").arg(options.record, recording.errorString()));
            emit finished(endRun(1));
        }
    });
}

DecodeRun::~DecodeRun()
{
    if (out && out != stdout)
        std::fclose(out);
}

void DecodeRun::installInterruptHandlers()
{
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
}

bool DecodeRun::interrupted()
{
    return interruptFlag != 0;
}

bool DecodeRun::openOutput()
{
    if (options.output.isEmpty()) {
        out = stdout;
    } else {
        out = std::fopen(QFile::encodeName(options.output).constData(), "w");
        if (!out) {
            say(QStringLiteral("cannot write %1: %2")
                        .arg(options.output, QString::fromLocal8Bit(std::strerror(errno))));
            return false;
        }
    }
    csv = std::make_unique<CsvOut>(out);
    if (options.device == DecodeOptions::Tracker)
        trackerRows = std::make_unique<TrackerCsv>(*csv, options.failures);
    else
        heightRows = std::make_unique<HeightCsv>(*csv);
    return true;
}

void DecodeRun::feed(const char *data, int size)
{
    bytes += size;
    if (trackerRows)
        trackerDecoder.feed(data, size, *trackerRows);
    else
        heightDecoder.feed(data, size, *heightRows);
}

// The stream paused: a height record at its very end is whole, as the window takes it.
void DecodeRun::pause()
{
    if (heightRows)
        heightDecoder.flush(*heightRows);
    csv->flush();
}

QString DecodeRun::counts() const
{
    if (trackerRows) {
        return QStringLiteral("%1 bytes, %2 frames, %3 end-sequence errors, %4 checksum errors, %5 resyncs")
                .arg(bytes)
                .arg(trackerRows->frames())
                .arg(trackerRows->endErrors())
                .arg(trackerRows->crcErrors())
                .arg(trackerDecoder.resyncs());
    }
    return QStringLiteral("%1 bytes, %2 records, %3 resyncs")
            .arg(bytes)
            .arg(heightDecoder.records())
            .arg(heightDecoder.resyncs());
}

int DecodeRun::endRun(int status)
{
    watch.stop();
    settle.stop();
    if (worker)
        worker->closePort();
    pause();
    if (csv->failed()) {
        say(QStringLiteral("writing the CSV failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        status = 1;
    }
    if (recording.isOpen() && !recording.close()) {
        say(QStringLiteral("the recording %1 is incomplete: %2").arg(options.record, recording.errorString()));
        status = 1;
    }
    say(counts() + (interrupted() ? QStringLiteral(" (interrupted)") : QString()));
    return status;
}

int DecodeRun::decodeInput()
{
    if (options.input == QLatin1String("-"))
        return decodeStream(stdin, QStringLiteral("standard input"));
    const QFileInfo info(options.input);
    if (!info.exists() || !info.isFile() || !info.isReadable()) {
        say(QStringLiteral("cannot read %1: %2")
                    .arg(options.input,
                         !info.exists()           ? QStringLiteral("no such file")
                                 : !info.isFile() ? QStringLiteral("not a regular file")
                                                  : QStringLiteral("permission denied")));
        return endRun(1);
    }
    if (CaptureReader::isCapture(options.input))
        return decodeCapture(options.input);
    std::FILE *in = std::fopen(QFile::encodeName(options.input).constData(), "rb");
    if (!in) {
        say(QStringLiteral("cannot read %1: %2").arg(options.input, QString::fromLocal8Bit(std::strerror(errno))));
        return endRun(1);
    }
    const int status = decodeStream(in, options.input);
    std::fclose(in);
    return status;
}

int DecodeRun::decodeStream(std::FILE *in, const QString &name)
{
    csv->clearTime();
    QByteArray block(blockBytes, Qt::Uninitialized);
    while (!interrupted()) {
        const size_t n = std::fread(block.data(), 1, size_t(block.size()), in);
        if (n > 0)
            feed(block.constData(), int(n));
        if (n < size_t(block.size())) {
            if (std::ferror(in)) {
                say(QStringLiteral("reading %1 failed: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno))));
                return endRun(1);
            }
            if (std::feof(in))
                break;
        }
    }
    return endRun(interrupted() ? 130 : 0);
}

int DecodeRun::decodeCapture(const QString &fileName)
{
    CaptureReader reader;
    if (!reader.open(fileName)) {
        say(QStringLiteral("cannot read %1: %2").arg(fileName, reader.errorString()));
        return endRun(1);
    }
    const qint64 startMs = reader.startMsecsSinceEpoch();
    CaptureReader::Record record;
    qint64 lastMicros = -1;
    while (!interrupted() && reader.next(&record)) {
        // A recorded pause closes a height record, as on the line and in the window's replay.
        if (lastMicros >= 0 && record.micros - lastMicros >= qint64(HeightDecoder::settleMs) * 1000 && heightRows)
            heightDecoder.flush(*heightRows);
        lastMicros = record.micros;
        csv->setTime(startMs + record.micros / 1000, double(record.micros) / 1e6);
        feed(record.bytes.constData(), record.bytes.size());
    }
    if (reader.status() != CaptureReader::Ok) {
        say(QStringLiteral("%1: %2; decoded what came before").arg(fileName, reader.errorString()));
        return endRun(1);
    }
    return endRun(interrupted() ? 130 : 0);
}

bool DecodeRun::startPort()
{
    worker = new SerialWorker();
    worker->setParent(this);
    // Tracker frames need no pause, so a log wakes 20 times a second; height records are closed
    // by a 20-ms pause, which must stay longer than a hand-over period, as in the window.
    worker->setGatherMs(options.device == DecodeOptions::Tracker ? 50 : 10);
    connect(worker, &SerialWorker::logRx, this, &DecodeRun::onChunk);
    connect(worker, &SerialWorker::openFailed, this, [this](int, const QString &detail) { lostReason = detail; });
    connect(worker, &SerialWorker::linkLost, this, [this](const QString &reason) {
        say(QStringLiteral("lost the link to %1: %2").arg(options.port, reason));
        emit finished(endRun(1));
    });
    serialPortSettings_t settings = options.device == DecodeOptions::Tracker ? LineSettings::tracker(options.port)
                                                                             : LineSettings::height(options.port);
    if (worker->openPort(&settings) != 0) {
        say(QStringLiteral("cannot open %1: %2").arg(options.port, lostReason));
        endRun(1);
        return false;
    }
    openedMs = QDateTime::currentMSecsSinceEpoch();
    sinceOpen.start();
    if (!options.record.isEmpty() && !recording.open(options.record, openedMs)) {
        say(QStringLiteral("cannot record into %1: %2").arg(options.record, recording.errorString()));
        worker->closePort();
        endRun(1);
        return false;
    }
    watch.start();
    return true;
}

void DecodeRun::onChunk(const QByteArray &data)
{
    const qint64 micros = sinceOpen.nsecsElapsed() / 1000;
    if (recording.isOpen() && !recording.write(micros, data)) {
        say(QStringLiteral("recording into %1 failed: %2").arg(options.record, recording.errorString()));
        emit finished(endRun(1));
        return;
    }
    csv->setTime(openedMs + micros / 1000, double(micros) / 1e6);
    feed(data.constData(), data.size());
    if (heightRows && heightDecoder.hasPending())
        settle.start();
}

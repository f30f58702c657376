// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/decode/decoderun.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "capture/capturerecorder.h"
#include "capture/capturetime.h"
#include "serial/linesettings.h"
#include "serial/linkmessages.h"
#include "serial/serialworker.h"
#include "tools/decode/capturestream.h"

namespace {

// Runs one decode from a file, standard input or a port to the final counts and exit status.
// decodeInput() pulls blocks in its own loop through a CaptureStream; startPort() only sets things
// up, and the event loop then drives onChunk(). Both push bytes through feed() into the decoder of
// the chosen device, whose row writer fills csv on top of output. endRun() closes it all once,
// guarded by ended. A signal sets the flag and writes to the pipe, which wakes either kind of
// wait, so installInterruptHandlers() comes before the run.
volatile std::sig_atomic_t interruptFlag = 0;
// Written by the signal handler, so that a wait on the input or the event loop wakes at once.
int interruptPipe[2] = {-1, -1};

extern "C" void onInterrupt(int)
{
    // The second signal: the first one's ending is stuck (on a blocked output, say).
    if (interruptFlag)
        ::_exit(130);
    interruptFlag = 1;
    // The signal may land between a system call and the look at its errno, so the handler must
    // leave errno as it found it.
    const int saved = errno;
    const ssize_t n = ::write(interruptPipe[1], "x", 1);
    (void)n;
    errno = saved;
}

void say(const QString &text)
{
    std::fprintf(stderr, "vandor-decode: %s\n", qPrintable(text));
}

QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

constexpr int blockBytes = 64 * 1024;

} // namespace

DecodeRun::DecodeRun(const DecodeOptions &o)
    : options(o)
    , hasRange(!o.from.isEmpty() || !o.to.isEmpty())
{
    settle.setSingleShot(true);
    settle.setInterval(HeightDecoder::settleMs);
    connect(&settle, &QTimer::timeout, this, &DecodeRun::pause);
}

DecodeRun::~DecodeRun() = default;

void DecodeRun::installInterruptHandlers()
{
    // The pipe comes before the handlers, which write to it. Both ends are non-blocking, so the
    // write in the handler cannot hang. If pipe() fails the ends stay -1, which poll() skips, and
    // the flag still works.
    if (::pipe(interruptPipe) == 0) {
        for (const int fd : interruptPipe) {
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
            ::fcntl(fd, F_SETFL, O_NONBLOCK);
        }
    }
    // Without SA_RESTART: a wait on the input returns at once to see the flag.
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

bool DecodeRun::interrupted()
{
    return interruptFlag != 0;
}

bool DecodeRun::openOutput()
{
    if (!output.open(options.output)) {
        say(QStringLiteral("cannot write %1: %2").arg(output.name(), output.error()));
        return false;
    }
    // Just one of trackerRows and heightRows is made, and feed() chooses its decoder by that. All
    // three pointers stay null when the output did not open, which endRun() and counts() allow
    // for.
    csv = std::make_unique<CsvOut>(output);
    if (options.device == DecodeOptions::Tracker)
        trackerRows = std::make_unique<TrackerCsv>(*csv, options.failures);
    else
        heightRows = std::make_unique<HeightCsv>(*csv);
    return true;
}

// Needs openOutput() to have succeeded, since it writes to the row writer made there. Bytes count
// even while rows are muted, so the totals cover all that was decoded; decodeInput() also takes
// bytes == 0 to mean that nothing was.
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
    if (csv && !csv->flush() && worker)
        finishPort(1);
}

QString DecodeRun::counts() const
{
    if (options.device == DecodeOptions::Tracker) {
        return QStringLiteral("%1 bytes, %2 frames, %3 end-sequence errors, %4 checksum errors, %5 resyncs")
                .arg(bytes)
                .arg(trackerRows ? trackerRows->frames() : 0)
                .arg(trackerRows ? trackerRows->endErrors() : 0)
                .arg(trackerRows ? trackerRows->crcErrors() : 0)
                .arg(trackerDecoder.resyncs());
    }
    return QStringLiteral("%1 bytes, %2 records, %3 resyncs")
            .arg(bytes)
            .arg(heightDecoder.records())
            .arg(heightDecoder.resyncs());
}

int DecodeRun::endRun(int status)
{
    if (ended)
        return status;
    // Set before anything is closed: a recordingChanged(false) while the recorder stops would
    // otherwise come back through finishPort() and end the run twice.
    ended = true;
    settle.stop();
    if (worker)
        worker->closePort();
    if (recorder && recorder->isRecording()) {
        recorder->stop();
        if (recorder->isRecording() || !QFileInfo::exists(recorder->fileName()))
            status = 1;
    }
    if (csv) {
        // The end of the input closes a height record still pending, as a pause would. This must
        // precede the flush and the commit, or its row would be lost.
        if (heightRows && !refused)
            heightDecoder.flush(*heightRows);
        if (refused)
            csv->drop();
        else
            csv->flush();
        // The status plays no part here: rows decoded before a lost link or Ctrl+C are still
        // committed under the real name. Only a refused run or a failed write discards the file.
        if (refused || csv->failed()) {
            output.discard();
        } else if (!output.commit()) {
            say(QStringLiteral("cannot write %1: %2").arg(output.name(), output.error()));
            status = 1;
        }
        if (csv->failed()) {
            say(QStringLiteral("writing the CSV to %1 failed: %2%3")
                        .arg(output.name(), output.error(),
                             output.isStream() ? QString() : QStringLiteral("; no file was left")));
            status = 1;
        }
    }
    if (rawInRange) {
        say(QStringLiteral("--from and --to take the times of a recording; %1 holds raw bytes, no row was written")
                    .arg(options.input == QLatin1String("-") ? QStringLiteral("standard input") : options.input));
        status = 1;
    }
    say(counts() + (interrupted() ? QStringLiteral(" (interrupted)") : QString()));
    return status;
}

void DecodeRun::recordPiece(qint64 micros, const char *data, int size)
{
    if (hasRange && !rangeKnown) {
        // Dates and times of day count from the recording's own start.
        rangeKnown = true;
        if (!options.from.isEmpty())
            CaptureTime::parse(options.from, startMs, &fromMicros);
        if (!options.to.isEmpty())
            CaptureTime::parse(options.to, startMs, &toMicros);
    }
    // A recorded pause closes a height record, as on the line and in the window's replay.
    if (lastMicros >= 0 && micros - lastMicros >= qint64(HeightDecoder::settleMs) * 1000 && heightRows)
        heightDecoder.flush(*heightRows);
    // The flush above comes before the time and the muting move on, so the record it closes is
    // written with the time and the muting of the piece before the pause.
    lastMicros = micros;
    // Rows are muted rather than bytes skipped, so the decoder is already in step when the range
    // begins. Both ends belong to the range: with --to 3 a piece at 3000000 µs is written and one
    // at 3000001 is not.
    if (hasRange)
        csv->setMuted(micros < fromMicros || micros > toMicros);
    csv->setTime(startMs + micros / 1000, double(micros) / 1e6);
    feed(data, size);
}

int DecodeRun::decodeInput()
{
    const bool standardInput = options.input == QLatin1String("-");
    const QString name = standardInput ? QStringLiteral("standard input") : options.input;
    int fd = STDIN_FILENO;
    if (!standardInput) {
        const QFileInfo info(options.input);
        if (!info.exists() || !info.isFile()) {
            say(QStringLiteral("cannot read %1: %2")
                        .arg(options.input,
                             !info.exists() ? QStringLiteral("no such file") : QStringLiteral("not a regular file")));
            return endRun(1);
        }
        fd = ::open(QFile::encodeName(options.input).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            say(QStringLiteral("cannot read %1: %2").arg(options.input, systemReason(errno)));
            return endRun(1);
        }
    }
    struct stat st;
    // A pipe, a terminal or a device brings its bytes as they come: each row goes out at once.
    const bool live = ::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode);
    if (!openOutput()) {
        if (fd != STDIN_FILENO)
            ::close(fd);
        return 1;
    }

    CaptureStream stream(options.raw,
                         !standardInput && options.input.endsWith(QLatin1String(".vcap"), Qt::CaseInsensitive));
    stream.onRaw = [this](const char *data, int size) {
        // Raw bytes have no times for a range to pick from.
        if (hasRange)
            csv->setMuted(true);
        rawInRange = rawInRange || hasRange;
        feed(data, size);
    };
    stream.onRecord = [this, &stream](qint64 micros, const char *data, int size) {
        startMs = stream.startMsecsSinceEpoch();
        recordPiece(micros, data, size);
    };
    csv->clearTime();

    int status = 0;
    bool whole = true;
    QByteArray block(blockBytes, Qt::Uninitialized);
    // The pipe is waited on beside the input, so a signal that lands after the check of the flag
    // but before poll() still wakes it.
    pollfd waits[2] = {{fd, POLLIN, 0}, {interruptPipe[0], POLLIN, 0}};
    while (!interrupted()) {
        if (live && ::poll(waits, 2, -1) < 0 && errno != EINTR) {
            say(QStringLiteral("reading %1 failed: %2").arg(name, systemReason(errno)));
            status = 1;
            break;
        }
        if (interrupted())
            break;
        const ssize_t n = ::read(fd, block.data(), size_t(block.size()));
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            say(QStringLiteral("reading %1 failed: %2").arg(name, systemReason(errno)));
            status = 1;
            break;
        }
        if (n == 0) {
            whole = stream.finish();
            break;
        }
        if (!stream.take(block.constData(), int(n))) {
            whole = false;
            break;
        }
        // Not before the input is known for what it is: a refused one gets no CSV at all.
        if (live && stream.kind() != CaptureStream::Unknown && !csv->flush())
            break;
        // The status stays 0 here: endRun() finds the failed CSV, says why and makes it 1.
        if (csv->failed())
            break;
    }
    if (fd != STDIN_FILENO)
        ::close(fd);
    if (!whole) {
        // Refused means that no byte reached a decoder and the input was not accepted as a
        // recording. A recording damaged before its first record is not refused: its CSV is still
        // written, without rows.
        refused = bytes == 0 && stream.kind() != CaptureStream::Recording;
        if (stream.kind() == CaptureStream::Unknown || refused)
            say(QStringLiteral("cannot read %1: %2").arg(name, stream.error()));
        else
            say(QStringLiteral("%1: %2; decoded what came before").arg(name, stream.error()));
        status = 1;
    }
    if (status == 0 && interrupted())
        status = 130;
    return endRun(status);
}

bool DecodeRun::startPort()
{
    worker = new SerialWorker();
    worker->setParent(this);
    // Tracker frames need no pause, so a log wakes 20 times a second; height records are closed
    // by a 20-ms pause, which must stay longer than a hand-over period, as in the window.
    worker->setGatherMs(options.device == DecodeOptions::Tracker ? 50 : 10);
    connect(worker, &SerialWorker::logRx, this, &DecodeRun::onChunk);
    // Connected before openPort(), because the failure line below reads failureKind and
    // failureDetail as soon as that call returns.
    connect(worker, &SerialWorker::openFailed, this, [this](int kind, const QString &detail) {
        failureKind = kind;
        failureDetail = detail;
    });
    connect(worker, &SerialWorker::linkLost, this, [this](const QString &reason) {
        say(LinkMessages::lost(options.port, reason));
        finishPort(1);
    });
    serialPortSettings_t settings = options.device == DecodeOptions::Tracker ? LineSettings::tracker(options.port)
                                                                             : LineSettings::height(options.port);
    if (worker->openPort(&settings) != 0) {
        say(LinkMessages::openFailureLine(options.port, failureKind, failureDetail));
        return false;
    }
    if (!openOutput()) {
        worker->closePort();
        return false;
    }
    openedMs = QDateTime::currentMSecsSinceEpoch();
    openedStamp = CaptureRecorder::stamp();
    if (!options.record.isEmpty()) {
        recorder = new CaptureRecorder(this);
        connect(recorder, &CaptureRecorder::logLine, this, [](const QString &line) { say(line); });
        if (!recorder->start(options.record)) {
            worker->closePort();
            refused = true;
            endRun(1);
            return false;
        }
        // The rows carry the recording's times, so that it decodes to the same rows later.
        openedMs = recorder->startMsecsSinceEpoch();
        openedStamp = recorder->startStampMicros();
        // A recorder that stops by itself ends the run with status 1. When endRun() stops it,
        // ended is already set and finishPort() does nothing.
        connect(recorder, &CaptureRecorder::recordingChanged, this, [this](bool on) {
            if (!on)
                finishPort(1);
        });
    }
    // A signal that came while the port was opening left its byte in the pipe, so the watch fires
    // once the event loop runs.
    interruptWatch = new QSocketNotifier(interruptPipe[0], QSocketNotifier::Read, this);
    connect(interruptWatch, &QSocketNotifier::activated, this, [this] { finishPort(0); });
    // The header goes out now that the port is open.
    if (!csv->flush()) {
        finishPort(1);
        return true;
    }
    return true;
}

void DecodeRun::finishPort(int status)
{
    if (ended)
        return;
    // Nothing reads the byte out of the pipe, so it stays readable and the watch would fire again
    // and again.
    if (interruptWatch)
        interruptWatch->setEnabled(false);
    emit finished(endRun(status));
}

void DecodeRun::onChunk(const QByteArray &data)
{
    if (ended)
        return;
    const qint64 arrival = CaptureRecorder::stamp();
    if (recorder) {
        recorder->record(data, arrival);
        // record() can end the run through recordingChanged(); the output is closed by then and
        // must get no more rows.
        if (ended)
            return;
    }
    // A chunk 2250000 µs after the opening gets openedMs + 2250 and 2.25 s. One stamped before
    // time 0 counts as time 0.
    const qint64 micros = qMax<qint64>(arrival - openedStamp, 0);
    csv->setTime(openedMs + micros / 1000, double(micros) / 1e6);
    feed(data.constData(), data.size());
    // Only a height record left open needs the timer; pause() then writes it with the time of the
    // last chunk.
    if (heightRows && heightDecoder.hasPending())
        settle.start();
    // Each row reaches a reader as soon as its bytes were decoded.
    if (!csv->flush())
        finishPort(1);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The headless decoder, vandor-decode, as a user runs it: inputs of every kind for each device,
// the CSV it writes, the counts it reports and its exit status; and a port read over a socat line.
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <functional>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "capture/capturerecorder.h"
#include "capture/capturewriter.h"
#include "tests/support/foreignlocale.h"
#include "tests/support/virtualserialline.h"
#include "tools/devsim/deviceframes.h"

namespace {

// Runs the built vandor-decode as a child process and checks its CSV, its messages, its exit
// status and the files it leaves. decode() makes one complete run and returns it as a Run; tests
// that need signals, timing or input in pieces drive a QProcess themselves. Fixed frames and small
// builders supply the input, and helpers pick single fields out of the rows. Many tests share one
// temporary folder, so they use different file names there, while those that compare a whole
// folder listing make their own.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// exitCode stays -1 when the program did not start or crashed, which no test expects. An empty
// rows means nothing was written to standard output, while a single row is a header without data;
// several tests depend on that difference.
struct Run
{
    int exitCode = -1;
    QList<QByteArray> rows; // the CSV lines, header first
    QString errors;
};

// `setup` may redirect the process's standard input or output to files before it starts.
Run decode(const QStringList &arguments, const QByteArray &standardInput = QByteArray(),
           const std::function<void(QProcess &)> &setup = {})
{
    QProcess process;
    // Redirections and the environment take effect only when the process starts, so this has to
    // come before start().
    if (setup)
        setup(process);
    process.start(QStringLiteral(VANDOR_DECODE_PATH), arguments);
    Run run;
    if (!process.waitForStarted(5000))
        return run;
    if (!standardInput.isEmpty())
        process.write(standardInput);
    // Closing the channel is what gives the child its end of input. A run that reads standard
    // input would otherwise wait until the 30 seconds are over, even when there was nothing to
    // send.
    process.closeWriteChannel();
    if (!process.waitForFinished(30000))
        process.kill();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    const QByteArray out = process.readAllStandardOutput();
    // Splitting an empty array gives one empty element, which would look like a row. Trimming
    // first drops the last line end, which would add an empty row in the same way.
    if (!out.isEmpty())
        run.rows = out.trimmed().split('\n');
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// The first field of each row after the header.
QStringList kinds(const Run &run)
{
    QStringList out;
    for (int i = 1; i < run.rows.size(); ++i)
        out << QString::fromLatin1(run.rows.at(i).split(',').value(0));
    return out;
}

// A file that cannot be opened gives the same empty result as an empty file, so a polling check
// may call this before the file exists.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fields count from 0, so in height rows 1 is time_iso, 2 is t_s, 3 is the record number and 4 is
// the height. A row with too few fields gives an empty text, which then fails the comparison.
QStringList column(const Run &run, int index)
{
    QStringList out;
    for (int i = 1; i < run.rows.size(); ++i)
        out << QString::fromLatin1(run.rows.at(i).split(',').value(index));
    return out;
}

// A recording's header as the windows write it, with any magic, version and start.
QByteArray recordingHeader(qint64 startMs, quint16 version = 1, const QByteArray &magic = QByteArray("VNDRCAP\0", 8))
{
    // Two bytes of version and eight of start time, low byte first, complete the 18-byte header
    // after an 8-byte magic.
    char rest[10];
    qToLittleEndian<quint16>(version, rest);
    qToLittleEndian<qint64>(startMs, rest + 2);
    return magic + QByteArray(rest, sizeof rest);
}

// The length written is the payload's own, so these records are well formed; a 14-byte frame makes
// a record of 26 bytes.
QByteArray recordingRecord(qint64 micros, const QByteArray &payload)
{
    char head[12];
    qToLittleEndian<qint64>(micros, head);
    qToLittleEndian<quint32>(quint32(payload.size()), head + 8);
    return QByteArray(head, sizeof head) + payload;
}

// The files in a folder, temporary ones included.
QStringList filesIn(const QString &folder)
{
    // The System filter also lists links whose target is missing, and Hidden lists names that
    // begin with a dot. Folders are left out of the result.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// fromHex() skips the spaces. Byte 11 of each frame is the sum of bytes 4 to 10 modulo 256: for
// object7 that is 7 + 30 + 210 + 4 + 0 + 7 + 226 = 484, and 484 - 256 = 228, or E4.
const QByteArray header3 = hex("AAAA0B07030000000000000355 55");
const QByteArray object7 = hex("AAAA0C07071ED2040007E2E45555");
const QByteArray result5 = hex("AAAA0D07051ED20400001 40D5555");

} // namespace

// QtTest runs the private slots in the order they are declared and calls a slot ending in _data to
// fill the table for its test. file() is declared outside the slots, so it is not run as a test.
class tst_Decode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void inputs_data();
    void inputs();
    void rowsHoldTheFramesValues_data();
    void rowsHoldTheFramesValues();
    void recordingTimesAndPauses();
    void damagedRecordingKeepsWhatCameBefore();
    void rangeOfRecording_data();
    void rangeOfRecording();
    void rangeRefused();
    void refusedCommandLines_data();
    void refusedCommandLines();
    void strictRecordings_data();
    void strictRecordings();
    void recordingOnStandardInputInOddPieces();
    void failedWrites_data();
    void failedWrites();
    void refusedOutputs_data();
    void refusedOutputs();
    void rowReachesPipeReaderAtOnce();
    void interruptEndsAtOnce();
    void portErrors_data();
    void portErrors();
    void serverThatCloses();
    void portWithRecording();

private:
    QString file(const char *name, const QByteArray &bytes);
    QTemporaryDir dir;
};

void tst_Decode::initTestCase()
{
    // When this check fails QtTest runs none of the other tests, so they can use the folder
    // without checking it again.
    QVERIFY(dir.isValid());
}

// Opening for writing empties an existing file, so a test with several rows can call this again to
// get its file back as it was. A failed write only warns; the path is still returned and the test
// fails where it uses the file.
QString tst_Decode::file(const char *name, const QByteArray &bytes)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qWarning("cannot write %s", name);
    return path;
}

void tst_Decode::inputs_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("standardInput");
    // 0 is a finished run, 1 an input, port or output that failed, and 2 a command line that was
    // refused.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("kinds");
    // A text that standard error must contain: the closing counts of a good run or the reason for
    // a refusal. An empty text matches whatever was written.
    QTest::addColumn<QString>("counts");

    // Only the checksum byte changes, from E4 to 0. The end sequence stays right, so this
    // candidate must fail as a checksum error and not as an end-sequence error.
    QByteArray badCrc = object7;
    badCrc[11] = 0;
    const QByteArray tracker = header3 + object7 + object7 + object7 + result5;
    QTest::addRow("tracker frames on standard input")
            << QStringList() << tracker << 0 << QStringList{"header", "object", "object", "object", "result"}
            << "70 bytes, 5 frames, 0 end-sequence errors, 0 checksum errors, 0 resyncs";
    // A lone AA before a frame puts three AA in a row. The candidate at the first one has no 55 55
    // in its place and fails, and the frame is found one byte later. The input is 1 + 14 + 2 + 14
    // + 4 + 14 = 49 bytes with one failed candidate before each frame.
    QTest::addRow("noise before frames costs none")
            << QStringList{"-"} << hex("AA") + result5 + hex("00AA") + result5 + hex("AAAA0102") + result5 << 0
            << QStringList{"result", "result", "result"}
            << "49 bytes, 3 frames, 3 end-sequence errors, 0 checksum errors, 3 resyncs";
    // The bad frame and the stray AA follow each other with no good frame between, so two rejected
    // candidates count as one resync. The size is 14 + 1 + 14 = 29 bytes.
    QTest::addRow("rejected candidates as rows")
            << QStringList{"--failures"} << badCrc + hex("AA") + result5 << 0
            << QStringList{"crc_error", "end_error", "result"}
            << "29 bytes, 1 frames, 1 end-sequence errors, 1 checksum errors, 1 resyncs";
    // The frame is well formed and only its identifier is not known, so it gets a row and counts
    // as a frame, not as an error.
    QTest::addRow("unknown identifier") << QStringList() << DeviceFrames::trackerFrame(0x0700, hex("00000000000000"))
                                        << 0 << QStringList{"unknown"} << "1 frames";
    // A record has 6 bytes, so four of them and the stray byte make 25. The stray byte costs one
    // of the four records and brings one resync.
    QTest::addRow("height records") << QStringList{"--device", "viewer"}
                                    << DeviceFrames::heightRecord(1.5) + DeviceFrames::heightRecord(2.25) + hex("33")
                    + DeviceFrames::heightRecord(3) + DeviceFrames::heightRecord(4)
                                    << 0 << QStringList{"height", "height", "height"}
                                    << "25 bytes, 3 records, 1 resyncs";
    // No input is not a failure: the run ends with 0 and the CSV holds just its header.
    QTest::addRow("nothing at all") << QStringList() << QByteArray() << 0 << QStringList() << "0 bytes, 0 frames";
    QTest::addRow("missing file") << QStringList{"/nonexistent/x.vcap"} << QByteArray() << 1 << QStringList()
                                  << "no such file";
    QTest::addRow("a folder as input") << QStringList{"/"} << QByteArray() << 1 << QStringList()
                                       << "not a regular file";
    // Help reads no input: the input on offer would give rows if it did.
    QTest::addRow("help, not a run") << QStringList{"--help"} << result5 << 0 << QStringList() << "";
    // A program without Qt options has no --help-all to offer.
    QTest::addRow("no --help-all") << QStringList{"--help-all"} << result5 << 2 << QStringList() << "help-all";
    QTest::addRow("unknown device") << QStringList{"--device", "radar"} << QByteArray() << 2 << QStringList()
                                    << "viewer_ext or viewer";
    QTest::addRow("failures of height records") << QStringList{"-d", "viewer", "--failures"} << QByteArray() << 2
                                                << QStringList() << "--failures is for viewer_ext";
    QTest::addRow("two inputs") << QStringList{"a", "b"} << QByteArray() << 2 << QStringList() << "one input";
    QTest::addRow("record without a port")
            << QStringList{"--record", "x.vcap"} << QByteArray() << 2 << QStringList() << "--record goes with --port";
    QTest::addRow("port that does not exist") << QStringList{"--port", "/dev/nonexistent-tty"} << QByteArray() << 1
                                              << QStringList() << "port /dev/nonexistent-tty not found";
}

void tst_Decode::inputs()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, standardInput);
    QFETCH(int, exitCode);
    QFETCH(QStringList, kinds);
    QFETCH(QString, counts);
    const Run run = decode(arguments, standardInput);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.errors.contains(counts), qPrintable(run.errors));
    // Help goes to standard output, so it arrives in rows, and none of the CSV checks below apply
    // to it. The absence of the word "bytes" shows that no closing counts were printed.
    if (arguments.contains(QStringLiteral("--help"))) {
        QVERIFY(run.rows.value(0).startsWith("Usage: "));
        QVERIFY(!run.rows.join('\n').contains("--help-all"));
        QVERIFY(!run.errors.contains(QStringLiteral("bytes")));
        return;
    }
    // The fetched column hides the function of the same name, so the function needs the leading
    // colons.
    QCOMPARE(::kinds(run), kinds);
    // These three columns begin the CSV of both devices; the ones after them depend on the device.
    if (exitCode == 0)
        QVERIFY(run.rows.value(0).startsWith("kind,time_iso,t_s,"));
    // An input or port that did not open gets no CSV at all, not even its header.
    if (exitCode != 0)
        QCOMPARE(run.rows, QList<QByteArray>());
}

// Numbers of two bytes stand low byte first in the tracker's identifier and range: 0C 07 is 0x070C
// = 1804 and D2 04 is 0x04D2 = 1234. The byte 1E before the range gives the 30 in the snr column.
void tst_Decode::rowsHoldTheFramesValues_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("standardInput");
    QTest::addColumn<QList<QByteArray>>("rows");
    // Raw bytes carry no time: time_iso and t_s stay empty.
    QTest::addRow("tracker frames")
            << QStringList() << header3 + object7 + result5
            << QList<QByteArray>{"kind,time_iso,t_s,message_id,object_id,r_cm,v_m_s,snr,announced,bytes",
                                 "header,,,1803,,,,,3,AA AA 0B 07 03 00 00 00 00 00 00 03 55 55",
                                 "object,,,1804,7,1234,-1.5,30,,AA AA 0C 07 07 1E D2 04 00 07 E2 E4 55 55",
                                 "result,,,1805,5,1234,1,30,,AA AA 0D 07 05 1E D2 04 00 00 14 0D 55 55"};
    QTest::addRow("height records") << QStringList{"--device", "viewer"}
                                    << DeviceFrames::heightRecord(123.45) + DeviceFrames::heightRecord(2.25)
                    + DeviceFrames::heightRecord(3)
                                    << QList<QByteArray>{"kind,time_iso,t_s,record,height_m", "height,,,0,123.45",
                                                         "height,,,1,2.25", "height,,,2,3"};
}

// Every value of a row, as written on a German desktop: a point before the decimals and nothing
// between the thousands, as any program reading the file expects.
void tst_Decode::rowsHoldTheFramesValues()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, standardInput);
    QFETCH(QList<QByteArray>, rows);
    {
        ForeignLocale german; // builds the locale for the child where the system lacks it
        QVERIFY2(german.isValid(), qPrintable(german.error()));
    }
    // The locale reaches the child through its environment, which setup replaces before the start.
    // The object above only has to have prepared the locale, so it can be gone by now.
    const Run run = decode(arguments, standardInput,
                           [](QProcess &process) { process.setProcessEnvironment(ForeignLocale::environment()); });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.rows, rows);
}

// A recording carries times: each row gets its chunk's, and a recorded pause closes a height
// record as it does on the line and in the window's replay.
void tst_Decode::recordingTimesAndPauses()
{
    const QString path = dir.filePath(QStringLiteral("pauses.vcap"));
    CaptureWriter writer;
    QVERIFY(writer.open(path, 1700000000000));
    // Times are microseconds, so the chunks come 60 ms apart. The pause after the first record
    // closes it before the stray byte arrives, the next pause keeps that byte away from the second
    // record, and the last chunk holds 4 of a record's 6 bytes and gives no row.
    QVERIFY(writer.write(0, DeviceFrames::heightRecord(12.34)));
    QVERIFY(writer.write(60000, QByteArray("\x01", 1)));
    QVERIFY(writer.write(120000, DeviceFrames::heightRecord(5.0)));
    QVERIFY(writer.write(180000, DeviceFrames::heightRecord(7.5).left(4)));
    QVERIFY(writer.close());

    const Run run = decode({"-d", "viewer", path});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(column(run, 4), (QStringList{"12.34", "5"}));
    QCOMPARE(column(run, 3), (QStringList{"0", "1"}));
    // The second row takes the time of its own chunk, 120000 µs, which is 0.12 s after the start.
    QCOMPARE(column(run, 2), (QStringList{"0", "0.12"}));
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1700000000000);
    // 23 characters hold the date and the time down to the millisecond. A UTC offset written after
    // them is left out of the comparison.
    QVERIFY2(column(run, 1).value(0).startsWith(start.toString(Qt::ISODateWithMs).left(23)),
             run.rows.value(1).constData());

    // The same bytes as a raw file have no times and no pauses: the first record is cut by the stray byte.
    const Run rawRun =
            decode({"-d", "viewer",
                    file("pauses.bin", DeviceFrames::heightRecord(12.34) + "\x01" + DeviceFrames::heightRecord(5.0))});
    QCOMPARE(column(rawRun, 4), QStringList{"5"});
    QCOMPARE(column(rawRun, 1), QStringList{""});
}

// --from and --to keep the rows of a part of a recording, numbered as in the whole decode.
void tst_Decode::rangeOfRecording_data()
{
    QTest::addColumn<QStringList>("range");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    // The time is written at one hour from UTC whatever zone the machine is in, so the option has
    // to respect the offset in the text and not read it as local time.
    const auto iso = [](qint64 ms) {
        return QDateTime::fromMSecsSinceEpoch(1700000000000 + ms).toOffsetFromUtc(3600).toString(Qt::ISODateWithMs);
    };
    // The recording has a row every 100 ms. 1.25 s falls between row 12 and row 13, so the part
    // begins at 13; row 30 lies exactly on 3 s and is kept, so the end belongs to the range.
    QTest::addRow("seconds from the start") << QStringList{"--from", "1.25", "--to", "3"} << 13 << 30;
    QTest::addRow("from only") << QStringList{"--from", "4.5"} << 45 << 49;
    QTest::addRow("to only") << QStringList{"--to", "0.3"} << 0 << 3;
    QTest::addRow("ISO 8601 as time_iso") << QStringList{"--from", iso(1000), "--to", iso(1200)} << 10 << 12;
    // A range that ends before it begins is accepted and gives no rows; -1 stands for that.
    QTest::addRow("empty range") << QStringList{"--from", "3", "--to", "2"} << -1 << -1;
}

void tst_Decode::rangeOfRecording()
{
    QFETCH(QStringList, range);
    QFETCH(int, first);
    QFETCH(int, last);
    const QString path = dir.filePath(QStringLiteral("range.vcap"));
    CaptureWriter writer;
    QVERIFY(writer.open(path, 1700000000000));
    for (int i = 0; i < 50; ++i)
        QVERIFY(writer.write(qint64(i) * 100000, DeviceFrames::heightRecord(1 + i * 0.25)));
    QVERIFY(writer.close());

    const Run whole = decode({"-d", "viewer", path});
    QCOMPARE(whole.exitCode, 0);
    QCOMPARE(whole.rows.size(), 51);
    const Run part = decode(QStringList{"-d", "viewer"} + range + QStringList{path});
    QCOMPARE(part.exitCode, 0);
    QCOMPARE(part.rows.value(0), whole.rows.value(0));
    // For rows 13 to 30 this takes 18 lines from index 14, one further because of the header.
    // Whole lines are compared, so the record numbers must be those of the full decode and not
    // start again at 0.
    const QList<QByteArray> expected = first < 0 ? QList<QByteArray>() : whole.rows.mid(1 + first, last - first + 1);
    QCOMPARE(part.rows.mid(1), expected);
}

void tst_Decode::rangeRefused()
{
    const QString raw = dir.filePath(QStringLiteral("range.bin"));
    QFile file(raw);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(DeviceFrames::heightRecord(1) + DeviceFrames::heightRecord(2));
    file.close();
    Run run = decode({"-d", "viewer", "--from", "1", raw});
    QCOMPARE(run.exitCode, 1);
    // One line is present despite the failure, because only the file's bytes show that it is no
    // recording. The two runs below are wrong by their arguments alone and end with 2.
    QCOMPARE(run.rows.size(), 1);
    QVERIFY2(run.errors.contains(QStringLiteral("holds raw bytes")), qPrintable(run.errors));

    run = decode({"--from", "noon", raw});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.errors.contains(QStringLiteral("--from takes seconds")), qPrintable(run.errors));
    run = decode({"--to", "1", "--port", "/dev/null"});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.errors.contains(QStringLiteral("--to is for a recording")), qPrintable(run.errors));
}

void tst_Decode::damagedRecordingKeepsWhatCameBefore()
{
    const QString path = dir.filePath(QStringLiteral("cut.vcap"));
    CaptureWriter writer;
    QVERIFY(writer.open(path, 1700000000000));
    QVERIFY(writer.write(0, header3 + object7));
    QVERIFY(writer.write(1000, result5));
    QVERIFY(writer.write(2000, result5));
    QVERIFY(writer.close());
    QFile f(path);
    // The last record still claims 14 bytes but has only 9 left. Its part of a frame must give no
    // row, which leaves the three frames of the first two records.
    QVERIFY(f.resize(f.size() - 5));

    const Run run = decode({path});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(kinds(run), (QStringList{"header", "object", "result"}));
    QVERIFY2(run.errors.contains(QStringLiteral("decoded what came before")), qPrintable(run.errors));
    QVERIFY2(run.errors.contains(QStringLiteral("3 frames")), qPrintable(run.errors));
}

// A night's log in small: the port read until SIGTERM, its bytes recorded; the recording decodes
// to the same rows.
void tst_Decode::portWithRecording()
{
    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));
    const QString recording = dir.filePath(QStringLiteral("night.vcap"));
    const QString csv = dir.filePath(QStringLiteral("night.csv"));
    QProcess process;
    process.start(QStringLiteral(VANDOR_DECODE_PATH),
                  {"--port", line.devicePath(), "--record", recording, "--output", csv, "--failures"});
    QVERIFY(process.waitForStarted(5000));
    // Written under the windows' temporary name and lock: a window's replay refuses it meanwhile.
    QTRY_VERIFY(QFileInfo::exists(recording + QStringLiteral(".part")));
    QVERIFY(!QFileInfo::exists(recording));
    QTRY_VERIFY(CaptureRecorder::isBeingWritten(recording));
    QByteArray sent;
    for (int i = 0; i < 20; ++i) {
        // Every chunk holds five frames, 100 over the 20 rounds. Rounds 2, 7, 12 and 17 put a lone
        // AA in front, which makes the four end-sequence errors expected below.
        const QByteArray chunk =
                (i % 5 == 2 ? hex("AA") : QByteArray()) + header3 + object7 + object7 + object7 + result5;
        sent += chunk;
        QVERIFY(line.write(chunk));
        QTest::qWait(10);
    }
    // The rows reach the file, under its temporary name until the run ends.
    QTRY_COMPARE(contents(csv + QStringLiteral(".part")).count("\nresult,"), 20);
    QVERIFY(!QFileInfo::exists(csv));
    process.terminate();
    QVERIFY(process.waitForFinished(5000));
    // SIGTERM is the normal way to end a run on a port, so the status is 0 here, while a run
    // interrupted on standard input ends with 130.
    QCOMPARE(process.exitCode(), 0);
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(errors.contains(QStringLiteral("%1 bytes, 100 frames, 4 end-sequence errors").arg(sent.size())),
             qPrintable(errors));
    QVERIFY(QFileInfo::exists(recording));
    // By the time the process has ended, the recording must have its final name and its lock must
    // be gone, or a replay would still be refused.
    QVERIFY(!QFileInfo::exists(recording + QStringLiteral(".part")));
    QVERIFY(!CaptureRecorder::isBeingWritten(recording));

    const QByteArray live = contents(csv);
    const Run replayed = decode({"--failures", recording});
    QCOMPARE(replayed.exitCode, 0);
    // The whole lines are compared, times included, so the rows written live must carry the times
    // that were stored with the recorded chunks.
    QCOMPARE(replayed.rows, live.trimmed().split('\n'));
}

void tst_Decode::refusedCommandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("standardInput");  // a file, or empty
    QTest::addColumn<QString>("standardOutput"); // a file appended to, or empty
    QTest::addColumn<QString>("message");

    // These are only names. The files are made anew for each row in refusedCommandLines(), because
    // this slot runs once, before the first of them.
    const QString recording = dir.filePath(QStringLiteral("keep.vcap"));
    const QString other = dir.filePath(QStringLiteral("other-name.vcap"));
    const QString csv = dir.filePath(QStringLiteral("keep.csv"));
    QTest::addRow("empty output name") << QStringList{"-o", "", recording} << ""
                                       << ""
                                       << "--output needs a file name";
    QTest::addRow("empty --output=") << QStringList{"--output=", recording} << ""
                                     << ""
                                     << "--output needs a file name";
    QTest::addRow("empty recording name") << QStringList{"--port", "/dev/null", "--record", ""} << ""
                                          << ""
                                          << "--record needs a file name";
    QTest::addRow("output is the input") << QStringList{"-o", recording, recording} << ""
                                         << ""
                                         << "is the input";
    // The other name is a symbolic link to the recording, so comparing the two paths as text would
    // not find the clash.
    QTest::addRow("output is the input by another name") << QStringList{"-o", other, recording} << ""
                                                         << ""
                                                         << "is the input";
    // No argument names the input here; the clash can be seen only from the file that standard
    // input is connected to.
    QTest::addRow("output is standard input") << QStringList{"-o", recording} << recording << ""
                                              << "is the input standard input";
    QTest::addRow("standard output is the input")
            << QStringList{recording} << "" << recording << "standard output is the input";
    QTest::addRow("recording and output on one file")
            << QStringList{"--port", "/dev/null", "--record", csv, "-o", csv} << ""
            << ""
            << "--record and --output name the same file";
    QTest::addRow("recording is standard output") << QStringList{"--port", "/dev/null", "--record", csv} << "" << csv
                                                  << "--record and --output name the same file";
    QTest::addRow("--raw with a port") << QStringList{"--raw", "--port", "/dev/null"} << ""
                                       << ""
                                       << "--raw";
}

// A command line that would destroy a file or write somewhere else than asked is refused before
// anything is opened: the files stay as they were.
void tst_Decode::refusedCommandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, standardInput);
    QFETCH(QString, standardOutput);
    QFETCH(QString, message);

    const QByteArray recordingBytes = recordingHeader(1700000000000) + recordingRecord(0, result5);
    const QString recording = file("keep.vcap", recordingBytes);
    // Creating a link fails when the name exists, and a row that failed earlier has left before
    // its own clean-up at the end.
    QFile::remove(dir.filePath(QStringLiteral("other-name.vcap")));
    QVERIFY(QFile::link(recording, dir.filePath(QStringLiteral("other-name.vcap"))));
    const QString csv = file("keep.csv", "kept\n");
    const Run run = decode(arguments, QByteArray(), [&](QProcess &p) {
        if (!standardInput.isEmpty())
            p.setStandardInputFile(standardInput);
        // Append matters: opening the file for plain writing would empty it before the program had
        // a chance to refuse.
        if (!standardOutput.isEmpty())
            p.setStandardOutputFile(standardOutput, QIODevice::Append);
    });
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.errors.contains(message), qPrintable(run.errors));
    // Where standard output goes to a file this list is empty in any case; for those rows the two
    // comparisons of file contents below are the real check.
    QCOMPARE(run.rows, QList<QByteArray>());
    QCOMPARE(contents(recording), recordingBytes);
    QCOMPARE(contents(csv), QByteArray("kept\n"));
    QFile::remove(dir.filePath(QStringLiteral("other-name.vcap")));
}

void tst_Decode::strictRecordings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("kinds");

    // The two records hold three frames, so rows would appear if one of the refused recordings
    // were decoded after all.
    const QByteArray records = recordingRecord(0, header3 + object7) + recordingRecord(1000, result5);
    QTest::addRow("one letter of the magic wrong")
            << recordingHeader(1700000000000, 1, QByteArray("VNDRCAQ\0", 8)) + records << "magic.bin" << QStringList()
            << 1 << "a damaged recording" << QStringList();
    // Read raw, the eight bytes of the magic are just noise before the frame; they contain no AA
    // AA, so one frame is found and no candidate fails.
    QTest::addRow("the damaged magic read raw when asked")
            << QByteArray("VNDRCAQ\0", 8) + result5 << "magic-raw.bin" << QStringList{"--raw"} << 0 << "1 frames"
            << QStringList{"result"};
    QTest::addRow("another version") << recordingHeader(1700000000000, 2) + records << "v2.vcap" << QStringList() << 1
                                     << "capture format version 2" << QStringList();
    // The largest 64-bit start leaves no room to add even the 1 ms of the second record, so the
    // start has to be judged before such a sum is made.
    QTest::addRow("start at INT64_MAX") << recordingHeader(std::numeric_limits<qint64>::max()) + records << "max.vcap"
                                        << QStringList() << 1 << "outside the years 1-9999" << QStringList();
    QTest::addRow("start at INT64_MIN") << recordingHeader(std::numeric_limits<qint64>::min()) + records << "min.vcap"
                                        << QStringList() << 1 << "outside the years 1-9999" << QStringList();
    QTest::addRow("raw bytes named .vcap")
            << result5 << "raw.vcap" << QStringList() << 1 << "not a recording" << QStringList();
    QTest::addRow("raw bytes named .vcap, read raw")
            << result5 << "raw2.vcap" << QStringList{"--raw"} << 0 << "1 frames" << QStringList{"result"};
}

// A damaged recording is no raw stream: it is refused, by name and on standard input, with no
// output at all, as the window refuses to replay it.
void tst_Decode::strictRecordings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(QStringList, kinds);

    const QString path = file(name.toLatin1().constData(), bytes);
    // Each row of the table has its own file name, and the CSV name is built from it, so a CSV
    // left by an earlier row cannot be mistaken for this one's.
    const QString csv = dir.filePath(name + QStringLiteral(".csv"));
    const Run byName = decode(options + QStringList{"-o", csv, path});
    QCOMPARE(byName.exitCode, exitCode);
    QVERIFY2(byName.errors.contains(message), qPrintable(byName.errors));
    QCOMPARE(QFileInfo::exists(csv), exitCode == 0);
    // The dot at the end of the searched text finds a leftover such as magic.bin.csv.part but not
    // the finished magic.bin.csv.
    QVERIFY2(!filesIn(dir.path()).join(' ').contains(name + QStringLiteral(".csv.")),
             qPrintable(filesIn(dir.path()).join(' ')));

    // Standard input has no name: only the bytes tell.
    if (name.endsWith(QLatin1String(".vcap")) && !bytes.startsWith("VNDRCAP"))
        return;
    // This run uses the same bytes and options without a name, so the magic alone has to lead to
    // the same status and message.
    const Run piped = decode(options, bytes);
    QCOMPARE(piped.exitCode, exitCode);
    QVERIFY2(piped.errors.contains(message), qPrintable(piped.errors));
    QCOMPARE(::kinds(piped), kinds);
    if (exitCode != 0)
        QCOMPARE(piped.rows, QList<QByteArray>());
}

// `vandor-decode < night.vcap` is the recording, also when a pipe delivers it in odd pieces.
void tst_Decode::recordingOnStandardInputInOddPieces()
{
    const QString path = dir.filePath(QStringLiteral("piped.vcap"));
    CaptureWriter writer;
    QVERIFY(writer.open(path, 1700000000000));
    for (int i = 0; i < 30; ++i)
        QVERIFY(writer.write(i * 1000, header3 + object7 + result5));
    QVERIFY(writer.close());
    const QByteArray bytes = contents(path);
    const Run byName = decode({path});
    QCOMPARE(byName.exitCode, 0);
    // 30 records of three frames each give 90 rows, and the header comes on top.
    QCOMPARE(byName.rows.size(), 1 + 90);

    QProcess process;
    process.start(QStringLiteral(VANDOR_DECODE_PATH), QStringList());
    QVERIFY(process.waitForStarted(5000));
    // Pieces cut inside the magic, the header, record headers and payloads.
    const int pieces[] = {1, 2, 4, 3, 9, 7, 13, 1, 30, 5, 64, 11};
    int at = 0;
    // The loop ends when the bytes are used up, and the list of sizes repeats as often as needed.
    // The first cuts fall at 1, 3 and 7, inside the magic, then at 10, inside the header, and at
    // 19, inside the first record's head.
    for (int i = 0; at < bytes.size(); ++i) {
        const int size = pieces[i % int(sizeof pieces / sizeof *pieces)];
        process.write(bytes.mid(at, size));
        // Waiting here sends each piece before the next is queued; otherwise QProcess could pass
        // several of them to the pipe as one.
        QVERIFY(process.waitForBytesWritten(5000));
        at += size;
    }
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardOutput().trimmed().split('\n'), byName.rows);
    QVERIFY(QString::fromLocal8Bit(process.readAllStandardError()).contains(QStringLiteral("90 frames")));
}

void tst_Decode::failedWrites_data()
{
    // The shell replaces itself with the program through exec, so the exit status and the messages
    // checked later are the program's own.
    QTest::addColumn<QString>("shell");  // run by sh with $DECODE and $IN set
    QTest::addColumn<QString>("output"); // a file that must be as before, or empty
    QTest::addColumn<QString>("reason");

    QTest::addRow("-o /dev/full") << "exec \"$DECODE\" -o /dev/full \"$IN\""
                                  << ""
                                  << "No space left on device";
    QTest::addRow("standard output on /dev/full") << "exec \"$DECODE\" \"$IN\" >/dev/full"
                                                  << ""
                                                  << "No space left on device";
    // A file size limit stands in for a full disk: the write fails with the system's reason.
    QTest::addRow("a new file beyond the limit") << "trap '' XFSZ; ulimit -f 8; exec \"$DECODE\" -o new.csv \"$IN\""
                                                 << "new.csv"
                                                 << "File too large";
    // Going over the file size limit normally kills a process with SIGXFSZ. An ignored signal
    // stays ignored across exec, so the write fails with an error that the program can report. The
    // limit is 8 blocks, far less than the 8000 rows of this input need.
    QTest::addRow("an existing file beyond the limit")
            << "trap '' XFSZ; ulimit -f 8; exec \"$DECODE\" -o old.csv \"$IN\""
            << "old.csv"
            << "File too large";
    // Here the shell has opened the old file for appending, not the program, and still the file
    // must hold nothing but its old rows afterwards.
    QTest::addRow("standard output redirected beyond the limit")
            << "trap '' XFSZ; ulimit -f 8; exec \"$DECODE\" \"$IN\" >>old.csv"
            << "old.csv"
            << "File too large";
}

// A failed write says the system's reason and leaves no half file: a new file is not created, an
// old one keeps its bytes.
void tst_Decode::failedWrites()
{
    QFETCH(QString, shell);
    QFETCH(QString, output);
    QFETCH(QString, reason);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    // 2000 rounds of four frames make 112000 bytes of input and 8000 rows, enough for the failure
    // to come in the middle of the output and not only at its end.
    QByteArray big;
    for (int i = 0; i < 2000; ++i)
        big += header3 + object7 + object7 + result5;
    const QString input = work.filePath(QStringLiteral("big.bin"));
    {
        QFile f(input);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(big) == big.size());
        QFile old(work.filePath(QStringLiteral("old.csv")));
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old rows\n") == 9);
    }
    // Taken after the input and the old file are in place, so that a later difference can only
    // come from the run: a new.csv or a temporary file left behind.
    const QStringList before = filesIn(work.path());

    QProcess process;
    process.setWorkingDirectory(work.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DECODE"), QStringLiteral(VANDOR_DECODE_PATH));
    env.insert(QStringLiteral("IN"), input);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("/bin/sh"), {"-c", shell});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(errors.contains(reason), qPrintable(errors));
    // "Success" is the system's text for error number 0 and would show that the real reason was
    // lost before the message was put together.
    QVERIFY2(!errors.contains(QStringLiteral("Success")), qPrintable(errors));
    QCOMPARE(filesIn(work.path()), before);
    // Only the old file has contents to compare; that new.csv does not exist is already shown by
    // the folder listing.
    if (output == QLatin1String("old.csv"))
        QCOMPARE(contents(work.filePath(output)), QByteArray("old rows\n"));
}

void tst_Decode::refusedOutputs_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::addRow("a folder") << "folder"
                              << "Is a directory";
    QTest::addRow("a link to a file") << "link"
                                      << "a symbolic link";
    QTest::addRow("a dangling link") << "dangling"
                                     << "a symbolic link";
}

// An output name that is not a file of ours is refused before any byte is read, and left as it is.
void tst_Decode::refusedOutputs()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString target = work.filePath(QStringLiteral("target.csv"));
    const QString output = work.filePath(QStringLiteral("out.csv"));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(work.path()).mkdir(QStringLiteral("out.csv")));
    } else {
        if (kind == QLatin1String("link")) {
            QFile t(target);
            QVERIFY(t.open(QIODevice::WriteOnly) && t.write("target\n") == 7);
        }
        // For the dangling case the target has not been created, so the link points at nothing.
        QVERIFY(QFile::link(target, output));
    }
    const QStringList before = filesIn(work.path());
    const Run run = decode({"-o", output}, result5);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.contains(message), qPrintable(run.errors));
    // Following the dangling link would create target.csv, and the listing would then differ. For
    // the folder case the listing is empty both times, as folders are not in it.
    QCOMPARE(filesIn(work.path()), before);
    if (kind == QLatin1String("link")) {
        // The output must be neither replaced by a plain file nor written through, so both the
        // link and its target are checked.
        QVERIFY(QFileInfo(output).isSymLink());
        QCOMPARE(contents(target), QByteArray("target\n"));
    }
}

// From a pipe each row is written as it is decoded: a reader of the output sees a frame's row while
// the input stays open. The promise is 100 ms; the best of a few frames must keep it on a busy
// machine, while rows held back for a 64-KiB buffer would never come.
void tst_Decode::rowReachesPipeReaderAtOnce()
{
    QProcess process;
    process.start(QStringLiteral(VANDOR_DECODE_PATH), QStringList());
    QVERIFY(process.waitForStarted(5000));
    QByteArray out;
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 1; i <= 5; ++i) {
        QElapsedTimer latency;
        latency.start();
        process.write(result5);
        // Output is collected over all rounds, so round i waits for the i-th result row. One read
        // may bring just the header or a part of a line, hence the loop.
        while (out.count("\nresult,") < i && latency.elapsed() < 10000) {
            process.waitForReadyRead(10000 - int(latency.elapsed()));
            out += process.readAllStandardOutput();
        }
        QVERIFY2(out.count("\nresult,") == i, out.constData());
        // The first round also contains the program's own start-up, since waitForStarted() does
        // not wait until it is ready to read. The smallest of five times leaves that and single
        // delays out.
        best = qMin(best, latency.elapsed());
    }
    QVERIFY2(best <= 100, qPrintable(QStringLiteral("%1 ms").arg(best)));
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(process.exitCode(), 0);
}

// Ctrl+C (SIGINT) or SIGTERM ends a run that waits on its input at once, with the counts and the
// rows decoded so far.
void tst_Decode::interruptEndsAtOnce()
{
    for (const int signal : {SIGINT, SIGTERM}) {
        QProcess process;
        process.start(QStringLiteral(VANDOR_DECODE_PATH), QStringList());
        QVERIFY(process.waitForStarted(5000));
        // The input channel stays open after this, so the program has no end of input to stop for
        // and only the signal can end it.
        process.write(header3 + object7);
        QByteArray out;
        // Waiting for the object row makes sure that both frames are decoded before the signal, so
        // the counts must be exactly 28 bytes and 2 frames.
        QTRY_VERIFY((out += process.readAllStandardOutput()).contains("\nobject,"));
        QElapsedTimer ending;
        ending.start();
        ::kill(pid_t(process.processId()), signal);
        // It would wait for input that never comes; the bound only separates "at once" from "never".
        QVERIFY(process.waitForFinished(5000));
        // Both signals give 130, the status shells use for a program ended by Ctrl+C (128 + 2),
        // although this program exits by itself.
        QCOMPARE(process.exitCode(), 130);
        const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
        QVERIFY2(errors.contains(QStringLiteral("28 bytes, 2 frames")), qPrintable(errors));
        QVERIFY2(errors.contains(QStringLiteral("(interrupted)")), qPrintable(errors));
    }
}

void tst_Decode::portErrors_data()
{
    QTest::addColumn<QString>("kind");
    // The test puts the name of the port in place of %1, so the message has to name the port as it
    // was given.
    QTest::addColumn<QString>("message");
    QTest::addRow("missing") << "missing"
                             << "port %1 not found";
    QTest::addRow("busy") << "busy"
                          << "port %1 is busy in another program";
    QTest::addRow("no permission") << "permission"
                                   << "dialout";
    QTest::addRow("server refuses") << "refused"
                                    << "server %1 refused the connection";
}

// A port that does not open is told in plain words, with no CSV and no output file.
void tst_Decode::portErrors()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);

    VirtualSerialLine line;
    // Declared out here so that in the busy case the port stays open until the decoder has run;
    // inside the branch it would be closed again too early.
    QSerialPort holder;
    QString port;
    if (kind == QLatin1String("missing")) {
        port = dir.filePath(QStringLiteral("no-such-tty"));
    } else if (kind == QLatin1String("refused")) {
        // Listening once lets the system pick a free port number. After close() nobody listens
        // there, so a connection to it is refused.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        port = QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort());
        server.close();
    } else {
        QVERIFY2(line.start(), qPrintable(line.error()));
        port = line.devicePath();
        if (kind == QLatin1String("busy")) {
            holder.setPortName(port);
            QVERIFY(holder.open(QIODevice::ReadWrite));
        } else {
            // Permission bits do not stop root, so the port would open and the case would prove
            // nothing.
            if (::geteuid() == 0)
                QSKIP("root opens any port");
            QVERIFY(QFile::setPermissions(port, QFileDevice::Permissions()));
        }
    }
    const QString csv = dir.filePath(QStringLiteral("port-error.csv"));
    const Run run = decode({"--port", port, "-o", csv});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.contains(message.arg(port)), qPrintable(run.errors));
    QVERIFY2(!run.errors.contains(QStringLiteral("Error:")), qPrintable(run.errors));
    QVERIFY(!QFileInfo::exists(csv));
    // The search is for a part of the name, so a temporary file made from the output name would be
    // found too.
    QVERIFY(!filesIn(dir.path()).join(' ').contains(QStringLiteral("port-error.csv")));
}

// A serial server that closes the link ends the run with the rows so far and a reason in words.
void tst_Decode::serverThatCloses()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QProcess process;
    process.start(QStringLiteral(VANDOR_DECODE_PATH),
                  {"--port", QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort())});
    QVERIFY(process.waitForStarted(5000));
    QVERIFY(server.waitForNewConnection(10000));
    // The server owns the socket and deletes it, so the test does not.
    QTcpSocket *peer = server.nextPendingConnection();
    peer->write(result5);
    // No event loop runs at this point, so the bytes are pushed out by waiting for them.
    QVERIFY(peer->waitForBytesWritten(5000));
    QByteArray out;
    // The row has to arrive before the link is closed, so that the run has something to keep when
    // it ends.
    QTRY_VERIFY((out += process.readAllStandardOutput()).contains("\nresult,"));
    peer->close();
    QVERIFY(process.waitForFinished(10000));
    // A link closed by the other side counts as a failure even though the rows before it are kept
    // and counted.
    QCOMPARE(process.exitCode(), 1);
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(errors.contains(QStringLiteral("the server closed the connection")), qPrintable(errors));
    // Qt's own name for the error must not appear in place of the plain sentence.
    QVERIFY2(!errors.contains(QStringLiteral("RemoteHostClosedError")), qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral("14 bytes, 1 frames")), qPrintable(errors));
}

QTEST_GUILESS_MAIN(tst_Decode)
#include "tst_decode.moc"

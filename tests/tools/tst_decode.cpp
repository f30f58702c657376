// The headless decoder, vandor-decode, as a user runs it: inputs of every kind for each device,
// the CSV it writes, the counts it reports and its exit status; and a port read over a socat line.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "capturewriter.h"
#include "deviceframes.h"
#include "foreignlocale.h"
#include "virtualserialline.h"

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

struct Run
{
    int exitCode = -1;
    QList<QByteArray> rows; // the CSV lines, header first
    QString errors;
};

Run decode(const QStringList &arguments, const QByteArray &standardInput = QByteArray(),
           const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VANDOR_DECODE_PATH), arguments);
    Run run;
    if (!process.waitForStarted(5000))
        return run;
    process.write(standardInput);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000))
        process.kill();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    const QByteArray out = process.readAllStandardOutput();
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

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList column(const Run &run, int index)
{
    QStringList out;
    for (int i = 1; i < run.rows.size(); ++i)
        out << QString::fromLatin1(run.rows.at(i).split(',').value(index));
    return out;
}

const QByteArray header3 = hex("AAAA0B07030000000000000355 55");
const QByteArray object7 = hex("AAAA0C07071ED2040007E2E45555");
const QByteArray result5 = hex("AAAA0D07051ED20400001 40D5555");

} // namespace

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
    void portWithRecording();

private:
    QString file(const char *name, const QByteArray &bytes);
    QTemporaryDir dir;
};

void tst_Decode::initTestCase()
{
    QVERIFY(dir.isValid());
}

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
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QString>("counts");

    QByteArray badCrc = object7;
    badCrc[11] = 0;
    const QByteArray tracker = header3 + object7 + object7 + object7 + result5;
    QTest::addRow("tracker frames on standard input")
            << QStringList() << tracker << 0 << QStringList{"header", "object", "object", "object", "result"}
            << "70 bytes, 5 frames, 0 end-sequence errors, 0 checksum errors, 0 resyncs";
    QTest::addRow("noise before frames costs none")
            << QStringList{"-"} << hex("AA") + result5 + hex("00AA") + result5 + hex("AAAA0102") + result5 << 0
            << QStringList{"result", "result", "result"}
            << "49 bytes, 3 frames, 3 end-sequence errors, 0 checksum errors, 3 resyncs";
    QTest::addRow("rejected candidates as rows")
            << QStringList{"--failures"} << badCrc + hex("AA") + result5 << 0
            << QStringList{"crc_error", "end_error", "result"}
            << "29 bytes, 1 frames, 1 end-sequence errors, 1 checksum errors, 1 resyncs";
    QTest::addRow("unknown identifier") << QStringList() << DeviceFrames::trackerFrame(0x0700, hex("00000000000000"))
                                        << 0 << QStringList{"unknown"} << "1 frames";
    QTest::addRow("height records") << QStringList{"--device", "viewer"}
                                    << DeviceFrames::heightRecord(1.5) + DeviceFrames::heightRecord(2.25) + hex("33")
                    + DeviceFrames::heightRecord(3) + DeviceFrames::heightRecord(4)
                                    << 0 << QStringList{"height", "height", "height"}
                                    << "25 bytes, 3 records, 1 resyncs";
    QTest::addRow("nothing at all") << QStringList() << QByteArray() << 0 << QStringList() << "0 bytes, 0 frames";
    QTest::addRow("missing file") << QStringList{"/nonexistent/x.vcap"} << QByteArray() << 1 << QStringList()
                                  << "no such file";
    QTest::addRow("a folder as input") << QStringList{"/"} << QByteArray() << 1 << QStringList()
                                       << "not a regular file";
    // Help reads no input: the input on offer would give rows if it did.
    QTest::addRow("help, not a run") << QStringList{"--help-all"} << result5 << 0 << QStringList() << "";
    QTest::addRow("unknown device") << QStringList{"--device", "radar"} << QByteArray() << 2 << QStringList()
                                    << "viewer_ext or viewer";
    QTest::addRow("failures of height records") << QStringList{"-d", "viewer", "--failures"} << QByteArray() << 2
                                                << QStringList() << "--failures is for viewer_ext";
    QTest::addRow("two inputs") << QStringList{"a", "b"} << QByteArray() << 2 << QStringList() << "one input";
    QTest::addRow("record without a port")
            << QStringList{"--record", "x.vcap"} << QByteArray() << 2 << QStringList() << "--record goes with --port";
    QTest::addRow("port that does not exist") << QStringList{"--port", "/dev/nonexistent-tty"} << QByteArray() << 1
                                              << QStringList() << "cannot open /dev/nonexistent-tty";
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
    if (arguments.contains(QStringLiteral("--help-all"))) {
        QVERIFY(run.rows.value(0).startsWith("Usage: "));
        QVERIFY(!run.errors.contains(QStringLiteral("bytes")));
        return;
    }
    QCOMPARE(::kinds(run), kinds);
    if (exitCode == 0)
        QVERIFY(run.rows.value(0).startsWith("kind,time_iso,t_s,"));
}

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
    const Run run = decode(arguments, standardInput, ForeignLocale::environment());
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
    QVERIFY(writer.write(0, DeviceFrames::heightRecord(12.34)));
    QVERIFY(writer.write(60000, QByteArray("\x01", 1)));
    QVERIFY(writer.write(120000, DeviceFrames::heightRecord(5.0)));
    QVERIFY(writer.write(180000, DeviceFrames::heightRecord(7.5).left(4)));
    QVERIFY(writer.close());

    const Run run = decode({"-d", "viewer", path});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(column(run, 4), (QStringList{"12.34", "5"}));
    QCOMPARE(column(run, 3), (QStringList{"0", "1"}));
    QCOMPARE(column(run, 2), (QStringList{"0", "0.12"}));
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1700000000000);
    QVERIFY2(column(run, 1).value(0).startsWith(start.toString(Qt::ISODateWithMs).left(23)),
             run.rows.value(1).constData());

    // The same bytes as a raw file have no times and no pauses: the first record is cut by the stray byte.
    const Run rawRun =
            decode({"-d", "viewer",
                    file("pauses.bin", DeviceFrames::heightRecord(12.34) + "\x01" + DeviceFrames::heightRecord(5.0))});
    QCOMPARE(column(rawRun, 4), QStringList{"5"});
    QCOMPARE(column(rawRun, 1), QStringList{""});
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
    QTRY_VERIFY(QFileInfo::exists(recording));
    QByteArray sent;
    for (int i = 0; i < 20; ++i) {
        const QByteArray chunk =
                (i % 5 == 2 ? hex("AA") : QByteArray()) + header3 + object7 + object7 + object7 + result5;
        sent += chunk;
        QVERIFY(line.write(chunk));
        QTest::qWait(10);
    }
    // The rows reach the file while it runs.
    QTRY_COMPARE(contents(csv).count("\nresult,"), 20);
    process.terminate();
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(process.exitCode(), 0);
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(errors.contains(QStringLiteral("%1 bytes, 100 frames, 4 end-sequence errors").arg(sent.size())),
             qPrintable(errors));

    const QByteArray live = contents(csv);
    const Run replayed = decode({"--failures", recording});
    QCOMPARE(replayed.exitCode, 0);
    QCOMPARE(replayed.rows, live.trimmed().split('\n'));
}

QTEST_GUILESS_MAIN(tst_Decode)
#include "tst_decode.moc"

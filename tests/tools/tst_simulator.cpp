// SPDX-License-Identifier: GPL-3.0-or-later
// The device simulator's command line, its encoding and its pacing, as a user of it sees them.
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QtTest>

#include <algorithm>

#include "capture/capturewriter.h"
#include "tests/support/silentserver.h"
#include "tools/devsim/deviceframes.h"
#include "tools/devsim/simoptions.h"

// Checks the simulator at two levels: SimOptions and DeviceFrames are called directly for parsing
// and encoding, and the built program at VANDOR_SIM_PATH is run as a child process for its output,
// exit code and timing. Qt Test calls the private slots, and a slot with a _data partner runs once
// for each row that partner adds. Streams are compared byte for byte with DeviceFrames, with a
// recorded file or with a second run of the program. Pace is judged by elapsed time or by the size
// and number of reads. The class has no data members, so no slot relies on an earlier one.
class tst_Simulator : public QObject
{
    Q_OBJECT

private slots:
    void options_data();
    void options();
    void lineRates();
    void helpOptions_data();
    void helpOptions();
    void commandLineAnswers_data();
    void commandLineAnswers();
    void velocityCodes_data();
    void velocityCodes();
    void replayIsByteExactAndPaced();
    void captureIsReplayedAtItsTiming();
    void damagedCaptureIsReplayedUpToTheDamage();
    void standardOutputKeepsThePace();
    void evenPiecesKeepTheStreamAndThePace();
    void unopenablePortIsAClearError();
    void listeningServesTheSameStream();
};

// Each row is the argument list without the program name, then the exact message expected.
// Refusals are compared in full, so a change of wording in the parser has to be repeated here.
void tst_Simulator::options_data()
{
    QTest::addColumn<QStringList>("args");
    // Plain string literals fit this column because Qt Test turns a const char * cell into a
    // QString; with another column type the rows would stop matching.
    QTest::addColumn<QString>("error"); // empty: accepted

    QTest::addRow("stdout") << QStringList{"--stdout"} << "";
    QTest::addRow("port") << QStringList{"--port", "/dev/null"} << "";
    QTest::addRow("neither output") << QStringList{}
                                    << "give exactly one of --port <path>, --stdout and --listen <port>";
    QTest::addRow("both outputs") << QStringList{"--stdout", "--port", "/x"}
                                  << "give exactly one of --port <path>, --stdout and --listen <port>";
    QTest::addRow("port and listen") << QStringList{"--listen", "4001", "--port", "/x"}
                                     << "give exactly one of --port <path>, --stdout and --listen <port>";
    QTest::addRow("listen") << QStringList{"--listen", "127.0.0.1:4001"} << "";
    // Zero lies just below the accepted range of 1 to 65535, and the message has to quote the
    // argument as it was typed.
    QTest::addRow("listen port 0") << QStringList{
            "--listen", "0"} << "--listen takes a TCP port from 1 to 65535, with a host before it if wanted, not \"0\"";
    QTest::addRow("listen without port") << QStringList{
            "--listen",
            "host:"} << "--listen takes a TCP port from 1 to 65535, with a host before it if wanted, not \"host:\"";
    QTest::addRow("unknown device") << QStringList{"--stdout", "--device", "radar"}
                                    << "--device is viewer_ext or viewer, not \"radar\"";
    QTest::addRow("share above 1") << QStringList{"--stdout", "--bad-crc", "1.5"}
                                   << "--bad-crc takes a share between 0 and 1, not \"1.5\"";
    QTest::addRow("bad rate") << QStringList{"--stdout", "--rate", "fast"}
                              << "--rate takes a positive number or \"max\", not \"fast\"";
    QTest::addRow("objects out of range")
            << QStringList{"--stdout", "--objects", "300"} << "--objects takes a number from 0 to 255";
    // Either option alone meets the refusal for height records; this row uses --bad-end, and the
    // message names both.
    QTest::addRow("checksum faults on heights")
            << QStringList{"--stdout", "--device", "viewer", "--bad-end", "0.1"}
            << "height records have no checksum or end sequence: --bad-crc and --bad-end are for viewer_ext";
    QTest::addRow("loop without replay") << QStringList{"--stdout", "--loop"}
                                         << "--loop and --byte-rate go with --replay";
    QTest::addRow("even pieces") << QStringList{"--stdout", "--even-bytes", "3"} << "";
    QTest::addRow("even pieces of 0") << QStringList{"--stdout", "--even-bytes", "0"}
                                      << "--even-bytes takes a number from 1 to 64";
    QTest::addRow("even and random pieces")
            << QStringList{"--stdout", "--even-bytes", "3", "--random-chunks"}
            << "--even-bytes and --random-chunks are two ways of cutting the stream: give one";
    QTest::addRow("stray argument") << QStringList{"--stdout", "extra"} << "unexpected argument \"extra\"";
    QTest::addRow("unknown option") << QStringList{"--stdout", "--fast"} << "Unknown option 'fast'.";
}

// One expected string decides both checks. With an empty error, parse must return true and leave
// the message empty; with any other, it must return false and give that very text.
void tst_Simulator::options()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    SimOptions o;
    QString message, help;
    // The program name goes in front because parse takes the list as a command line, with its
    // first entry not an option. Without it the first real argument of a row would be taken for
    // the name.
    const bool ok = SimOptions::parse(QStringList{"vandor-sim"} + args, &o, &message, &help);
    QCOMPARE(ok, error.isEmpty());
    QCOMPARE(message, error);
}

// Checks the rate that parse leaves in the options, which is in measurements per second and not in
// frames or bytes.
void tst_Simulator::lineRates()
{
    SimOptions o;
    QString message, help;
    // 115200 / 11 is about 10473 bytes/s, and 14-byte frames make that about 748 frames/s. At five
    // frames a measurement, o.rate is about 149.6, hence the factor of 5 in the comparison.
    QVERIFY(SimOptions::parse({"vandor-sim", "--stdout", "--rate", "max"}, &o, &message, &help));
    // 115200 baud, 11 bits a byte, 14-byte frames, five frames a measurement: 748 frames/s.
    QCOMPARE(qRound(o.rate * 5), 748);
    QVERIFY(SimOptions::parse({"vandor-sim", "--stdout", "--device", "viewer", "--rate", "99999"}, &o, &message,
                              &help));
    // A number above what the line can carry is lowered to the line's limit, not refused: 99999
    // becomes 1920 records/s. Records of 6 bytes make that 11520 bytes/s, which is 115200 baud at
    // 10 bits a byte.
    QCOMPARE(qRound(o.rate), 1920);
    QVERIFY(SimOptions::parse({"vandor-sim", "--stdout", "--help"}, &o, &message, &help));
    // Looks for each name anywhere in the help text, so a listed option dropped from the help
    // fails with its own name as the message.
    for (const char *option :
         {"--device", "--port", "--stdout", "--rate", "--objects", "--bad-crc", "--bad-end", "--stray", "--lose-byte",
          "--random-chunks", "--replay", "--byte-rate", "--loop", "--count", "--duration", "--seed"})
        QVERIFY2(help.contains(QLatin1String(option)), option);
}

void tst_Simulator::helpOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addRow("-h") << QStringList{"-h"};
    QTest::addRow("--help") << QStringList{"--help"};
    QTest::addRow("--help among other options") << QStringList{"--device", "viewer", "--help"};
}

// Help needs no output to be given and is printed, not refused.
void tst_Simulator::helpOptions()
{
    QFETCH(QStringList, args);
    SimOptions o;
    QString message, help;
    QVERIFY(SimOptions::parse(QStringList{"vandor-sim"} + args, &o, &message, &help));
    // Success with an empty message and a filled help text is how parse reports a request for
    // help, even where no output option was given.
    QCOMPARE(message, QString());
    QVERIFY2(help.contains(QLatin1String("--device")), qPrintable(help));
}

// An empty inStdout or inStderr cell leaves that stream unchecked, since every string contains the
// empty one. It doesn't demand that the stream be silent.
void tst_Simulator::commandLineAnswers_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("inStdout");
    QTest::addColumn<QString>("inStderr");
    QTest::addRow("--version") << QStringList{"--version"} << 0 << "vandor-sim 1."
                               << "";
    QTest::addRow("-v") << QStringList{"-v"} << 0 << "vandor-sim 1."
                        << "";
    // The examples run as printed: a simulator that runs on is started in the background.
    QTest::addRow("--help") << QStringList{"--help"} << 0 << "--rate 50 &\n"
                            << "";
    // No Qt options to list for a program without a window.
    QTest::addRow("--help-all") << QStringList{"--help-all"} << 2 << ""
                                << "help-all";
}

void tst_Simulator::commandLineAnswers()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, inStdout);
    QFETCH(QString, inStderr);
    QProcess sim;
    sim.start(QStringLiteral(VANDOR_SIM_PATH), args);
    QVERIFY(sim.waitForFinished(10000));
    // Comes before the exit code because QProcess gives a meaningful code only after a normal
    // exit; a crash has to show as a crash.
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), exitCode);
    const QString out = QString::fromLocal8Bit(sim.readAllStandardOutput());
    QVERIFY2(out.contains(inStdout), qPrintable(out));
    QVERIFY2(QString::fromLocal8Bit(sim.readAllStandardError()).contains(inStderr), qPrintable(out));
    // Two further checks for the --help row alone: the option refused in the --help-all row must
    // not be advertised, and the listening example must be there with its trailing ampersand.
    if (args == QStringList{"--help"}) {
        QVERIFY(!out.contains(QStringLiteral("--help-all")));
        QVERIFY(out.contains(QStringLiteral("--listen 4001 --rate 50 &")));
    }
}

// The code counts steps of 0.05 in 11 bits, with negative values wrapped at 2048: -1.5 is -30
// steps, so 2048 - 30 = 2018. Code 1024 belongs to the positive end, 51.2 / 0.05, and the lowest
// negative value here, -51.15, is 2048 - 1023 = 1025.
void tst_Simulator::velocityCodes_data()
{
    QTest::addColumn<double>("velocity");
    QTest::addColumn<int>("code");
    QTest::addRow("+51.2 is 1024") << 51.2 << 1024;
    QTest::addRow("-51.15 is 1025") << -51.15 << 1025;
    QTest::addRow("-0.05 is 2047") << -0.05 << 2047;
    QTest::addRow("0 is 0") << 0.0 << 0;
    QTest::addRow("-1.5 is 2018") << -1.5 << 2018;
    QTest::addRow("beyond the range is clamped") << 80.0 << 1024;
}

void tst_Simulator::velocityCodes()
{
    QFETCH(double, velocity);
    QFETCH(int, code);
    QCOMPARE(DeviceFrames::velocityCode(velocity), code);
    const QByteArray f = DeviceFrames::object(7, 30, 1234, velocity);
    // Puts the code together again from the low three bits of byte 9 and the whole of byte 10. For
    // 2018 these are 7 and 226: 7 * 256 + 226. The uchar casts keep a byte of 128 or more from
    // turning negative.
    QCOMPARE(((uchar(f[9]) & 0x07) << 8) | uchar(f[10]), code);
}

// Records a run to a file, then replays that file as raw bytes. The recording is checked first for
// size and first frame, so a fault in generating isn't mistaken for one in replaying.
void tst_Simulator::replayIsByteExactAndPaced()
{
    QTemporaryDir dir;
    const QString capture = dir.filePath(QStringLiteral("capture.bin"));
    QProcess record;
    record.setStandardOutputFile(capture);
    record.start(QStringLiteral(VANDOR_SIM_PATH), {"--stdout", "--count", "30", "--objects", "2"});
    QVERIFY(record.waitForFinished(10000));
    QCOMPARE(record.exitCode(), 0);
    QFile f(capture);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // 30 measurements of four 14-byte frames, 1680 bytes; with two objects asked for, a
    // measurement takes four frames.
    QCOMPARE(bytes.size(), 30 * 4 * 14);
    QCOMPARE(bytes.left(14), DeviceFrames::header(2));

    QProcess replay;
    QElapsedTimer clock;
    clock.start();
    replay.start(QStringLiteral(VANDOR_SIM_PATH), {"--stdout", "--replay", capture, "--byte-rate", "5000"});
    QVERIFY(replay.waitForFinished(10000));
    const qint64 ms = clock.elapsed();
    QCOMPARE(replay.exitCode(), 0);
    QCOMPARE(replay.readAllStandardOutput(), bytes);
    // The exact time would be 336 ms. The bound sits a little lower, and process start-up can only
    // add to the measured time.
    QVERIFY2(ms >= 300, qPrintable(QString::number(ms))); // 1680 bytes at 5000 B/s
}

// Writes a capture with known times, replays it and notes when each byte arrives. The times given
// to the writer are in microseconds: 101000 to 601000 is the half second looked for below.
void tst_Simulator::captureIsReplayedAtItsTiming()
{
    QTemporaryDir dir;
    const QString capture = dir.filePath(QStringLiteral("session.vcap"));
    // Three results, the last after a pause of half a second.
    const QList<QPair<qint64, QByteArray>> chunks{{1000, DeviceFrames::result(1, 30, 500, 1.5)},
                                                  {101000, DeviceFrames::result(2, 31, 600, -1.5)},
                                                  {601000, DeviceFrames::result(3, 32, 700, 0)}};
    CaptureWriter writer;
    QVERIFY(writer.open(capture, 1700000000000));
    for (const auto &c : chunks)
        QVERIFY(writer.write(c.first, c.second));
    QVERIFY(writer.close());

    QProcess replay;
    QByteArray received;
    QElapsedTimer clock;
    QList<qint64> arrivals;
    // One entry per byte makes the index in arrivals the same as the index in received, however
    // the pipe splits or joins the frames. Bytes of one read share a time.
    connect(&replay, &QProcess::readyReadStandardOutput, this, [&] {
        const QByteArray bytes = replay.readAllStandardOutput();
        for (int i = 0; i < bytes.size(); ++i)
            arrivals << clock.elapsed();
        received += bytes;
    });
    clock.start();
    replay.start(QStringLiteral(VANDOR_SIM_PATH), {"--stdout", "--replay", capture});
    // A program that failed to start would also be in the state NotRunning, so the start is
    // checked before waiting for the end. That wait runs the event loop, which delivers the read
    // signals.
    QVERIFY(replay.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(replay.state() == QProcess::NotRunning, 10000);
    received += replay.readAllStandardOutput();
    QCOMPARE(replay.exitCode(), 0);
    QCOMPARE(received, chunks[0].second + chunks[1].second + chunks[2].second);
    // Bytes picked up by the last read above have no arrival time. Equal sizes prove there were
    // none, so the indexes 27 and 28 below exist and are the last byte of the second frame and the
    // first of the third.
    QVERIFY(arrivals.size() == received.size());
    // The pause is kept: the last frame comes half a second after the second.
    const qint64 pause = arrivals.at(28) - arrivals.at(27);
    QVERIFY2(pause >= 400, qPrintable(QString::number(pause)));
    QVERIFY(QString::fromLocal8Bit(replay.readAllStandardError()).contains(QStringLiteral("replayed 42 bytes")));

    // The pace is the recording's; a byte rate belongs to raw files.
    QProcess refused;
    refused.start(QStringLiteral(VANDOR_SIM_PATH), {"--stdout", "--replay", capture, "--byte-rate", "100"});
    QVERIFY(refused.waitForFinished(10000));
    QCOMPARE(refused.exitCode(), 3);
    QVERIFY(QString::fromLocal8Bit(refused.readAllStandardError())
                    .contains(QStringLiteral("--byte-rate is for raw files")));
}

// A capture that ends in the middle of a record still counts as a successful replay: the intact
// records are sent, the exit code is 0, and the damage is reported on standard error.
void tst_Simulator::damagedCaptureIsReplayedUpToTheDamage()
{
    QTemporaryDir dir;
    const QString capture = dir.filePath(QStringLiteral("cut.vcap"));
    CaptureWriter writer;
    QVERIFY(writer.open(capture, 0));
    QVERIFY(writer.write(0, DeviceFrames::heightRecord(1.0)));
    QVERIFY(writer.write(10, DeviceFrames::heightRecord(2.0)));
    QVERIFY(writer.close());
    QFile f(capture);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // Two bytes less are enough to spoil the second record. The replay must drop it whole and not
    // send its remaining part, which leaves the 6 bytes of the first.
    QVERIFY(f.resize(f.size() - 2));
    f.close();

    QProcess replay;
    replay.start(QStringLiteral(VANDOR_SIM_PATH), {"--device", "viewer", "--stdout", "--replay", capture});
    QVERIFY(replay.waitForFinished(10000));
    QCOMPARE(replay.exitCode(), 0);
    QCOMPARE(replay.readAllStandardOutput(), DeviceFrames::heightRecord(1.0));
    const QString errors = QString::fromLocal8Bit(replay.readAllStandardError());
    QVERIFY2(errors.contains(QStringLiteral("cut off")) && errors.contains(QStringLiteral("replayed 6 bytes")),
             qPrintable(errors));
}

void tst_Simulator::standardOutputKeepsThePace()
{
    // Half a second of height records (5760 bytes) through a pipe: they come as the line brings
    // them, not in the blocks of a buffered stream.
    QProcess sim;
    int reads = 0;
    connect(&sim, &QProcess::readyReadStandardOutput, this, [&] {
        sim.readAllStandardOutput();
        ++reads;
    });
    sim.start(QStringLiteral(VANDOR_SIM_PATH), {"--device", "viewer", "--stdout", "--rate", "max", "--count", "960"});
    QVERIFY(sim.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(sim.state() == QProcess::NotRunning, 10000);
    QCOMPARE(sim.exitCode(), 0);
    // Counts signals, not bytes. Blocks of 4096 bytes, for example, would bring the 5760 bytes in
    // about two reads, while paced writes over half a second give many more.
    QVERIFY2(reads >= 5, qPrintable(QString::number(reads)));
}

void tst_Simulator::evenPiecesKeepTheStreamAndThePace()
{
    // 40 measurements of 5 frames (2800 bytes, about 0.27 s at the line's rate): the same bytes as
    // whole ticks, in many small reads spread over the time the line needs.
    QProcess whole;
    // The reference run has the same count and rate but no cutting. No seed is given to either
    // run, so the comparison also relies on the generated stream being the same each time.
    whole.start(QStringLiteral(VANDOR_SIM_PATH), {"--stdout", "--count", "40", "--rate", "max"});
    QVERIFY(whole.waitForFinished(10000));
    const QByteArray expected = whole.readAllStandardOutput();
    QCOMPARE(expected.size(), 40 * 5 * 14);

    QProcess sim;
    QElapsedTimer clock;
    clock.start();
    sim.start(QStringLiteral(VANDOR_SIM_PATH), {"--stdout", "--count", "40", "--rate", "max", "--even-bytes", "4"});
    QVERIFY(sim.waitForStarted(10000));
    // Read as soon as anything is there: each read is what came since the last one.
    QByteArray got;
    QVector<int> reads;
    // Waits on the process directly, with no event loop between the reads, so that chunks aren't
    // merged by a late reader. The loop ends when the program finishes or is quiet for three
    // seconds.
    while (sim.waitForReadyRead(3000)) {
        const QByteArray chunk = sim.readAllStandardOutput();
        got += chunk;
        reads << chunk.size();
    }
    // waitForFinished returns false for a process that has already ended, so the state is asked
    // first.
    QVERIFY(sim.state() == QProcess::NotRunning || sim.waitForFinished(5000));
    const qint64 ms = clock.elapsed();
    got += sim.readAllStandardOutput();
    QCOMPARE(sim.exitCode(), 0);
    QCOMPARE(got, expected);
    QVERIFY2(ms >= 200, qPrintable(QString::number(ms)));
    // Whole ticks of 5 ms come as reads of about 52 bytes; pieces of 4 bytes every millisecond
    // as reads of a few pieces.
    std::sort(reads.begin(), reads.end());
    // The median lets a few large reads pass, such as those after a scheduling delay. Its limit of
    // 24 bytes is six pieces of 4, less than half of a whole tick's 52.
    const int median = reads.at(reads.size() / 2);
    qInfo("median read %d bytes of %d reads", median, int(reads.size()));
    QVERIFY2(median <= 24, qPrintable(QString::number(median)));
}

// A port that can't be opened is found at run time, not in parsing, and ends with exit code 3. The
// system's reason after the colon is left open, as its wording varies.
void tst_Simulator::unopenablePortIsAClearError()
{
    QProcess sim;
    sim.start(QStringLiteral(VANDOR_SIM_PATH), {"--port", "/nonexistent/ttyX"});
    QVERIFY(sim.waitForFinished(10000));
    QCOMPARE(sim.exitCode(), 3);
    QVERIFY(QString::fromLocal8Bit(sim.readAllStandardError())
                    .startsWith(QStringLiteral("vandor-sim: cannot open /nonexistent/ttyX: ")));
}

// Compares what TCP clients receive with a --stdout run of the same options. 30 measurements at
// 100 a second last about 0.3 s, so the second client has to join quickly to get anything.
void tst_Simulator::listeningServesTheSameStream()
{
    const QStringList stream{"--count", "30", "--objects", "2", "--rate", "100"};
    QProcess reference;
    reference.start(QStringLiteral(VANDOR_SIM_PATH), QStringList{"--stdout"} + stream);
    QVERIFY(reference.waitForFinished(10000));
    const QByteArray expected = reference.readAllStandardOutput();
    QCOMPARE(expected.size(), 30 * 4 * 14);

    // Two clients: the one there from the start gets the whole run, as on a line.
    const quint16 port = freeTcpPort();
    QProcess sim;
    sim.start(QStringLiteral(VANDOR_SIM_PATH),
              QStringList{"--listen", QStringLiteral("127.0.0.1:%1").arg(port)} + stream);
    QVERIFY(sim.waitForStarted(10000));
    QTcpSocket first;
    // The program may have started without listening yet, so the connection is tried again until
    // it succeeds. abort() returns the socket to the unconnected state before each new try.
    QTRY_VERIFY_WITH_TIMEOUT(
            (first.abort(), first.connectToHost(QHostAddress::LocalHost, port), first.waitForConnected(200)), 5000);
    QTcpSocket second;
    second.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(second.waitForConnected(2000));
    QByteArray got;
    QByteArray gotSecond;
    connect(&first, &QTcpSocket::readyRead, this, [&] { got += first.readAll(); });
    connect(&second, &QTcpSocket::readyRead, this, [&] { gotSecond += second.readAll(); });
    QTRY_VERIFY_WITH_TIMEOUT(sim.state() == QProcess::NotRunning, 10000);
    QCOMPARE(sim.exitCode(), 0);
    // The process can be gone before its last bytes have been read here. Waiting for the
    // disconnection lets them arrive before the comparison.
    QTRY_COMPARE(first.state(), QAbstractSocket::UnconnectedState);
    got += first.readAll();
    gotSecond += second.readAll();
    QCOMPARE(got, expected);
    // Needed before the next check, because every byte array ends with an empty one. The late
    // client may miss the beginning, but what it gets must run without a gap to the end of the
    // stream.
    QVERIFY(!gotSecond.isEmpty());
    QVERIFY(expected.endsWith(gotSecond));
    QVERIFY2(QString::fromLocal8Bit(sim.readAllStandardError()).contains(QStringLiteral("sent 30 messages")),
             "the summary counts every message as sent");
}

// Gives the tests a QCoreApplication, whose event loop the signals and QTRY waits need, without
// requiring a display. The moc file is included below because the Q_OBJECT class is defined in
// this source and not in a header.
QTEST_GUILESS_MAIN(tst_Simulator)
#include "tst_simulator.moc"

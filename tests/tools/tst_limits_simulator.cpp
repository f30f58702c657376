// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator's replay keeps its time: a raw file at a byte rate and a recording's pauses take
// about as long as they should, not much longer.
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "capture/capturewriter.h"
#include "tools/devsim/deviceframes.h"

class tst_LimitsSimulator : public QObject
{
    Q_OBJECT

private slots:
    void rawReplayAtItsByteRate();
    void recordedPauseKept();
};

void tst_LimitsSimulator::rawReplayAtItsByteRate()
{
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("capture.bin"));
    QFile f(raw);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QByteArray bytes;
    for (int i = 0; i < 120; ++i)
        bytes += DeviceFrames::result(i % 200, 30, 100 + i, 0.5);
    QCOMPARE(bytes.size(), 1680);
    f.write(bytes);
    f.close();

    QProcess replay;
    QElapsedTimer clock;
    clock.start();
    replay.start(QStringLiteral(VANDOR_SIM_PATH), {"--stdout", "--replay", raw, "--byte-rate", "5000"});
    QVERIFY(replay.waitForFinished(10000));
    const qint64 ms = clock.elapsed();
    QCOMPARE(replay.exitCode(), 0);
    QCOMPARE(replay.readAllStandardOutput(), bytes);
    // 1680 bytes at 5000 B/s are a third of a second.
    QVERIFY2(ms < 2000, qPrintable(QString::number(ms)));
}

void tst_LimitsSimulator::recordedPauseKept()
{
    QTemporaryDir dir;
    const QString capture = dir.filePath(QStringLiteral("session.vcap"));
    // Two results, the second after a pause of half a second.
    CaptureWriter writer;
    QVERIFY(writer.open(capture, 1700000000000));
    QVERIFY(writer.write(1000, DeviceFrames::result(1, 30, 500, 1.5)));
    QVERIFY(writer.write(501000, DeviceFrames::result(2, 31, 600, -1.5)));
    QVERIFY(writer.close());

    QProcess replay;
    QElapsedTimer clock;
    QList<qint64> arrivals;
    QByteArray received;
    connect(&replay, &QProcess::readyReadStandardOutput, this, [&] {
        const QByteArray bytes = replay.readAllStandardOutput();
        for (int i = 0; i < bytes.size(); ++i)
            arrivals << clock.elapsed();
        received += bytes;
    });
    clock.start();
    replay.start(QStringLiteral(VANDOR_SIM_PATH), {"--stdout", "--replay", capture});
    QVERIFY(replay.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(replay.state() == QProcess::NotRunning, 10000);
    received += replay.readAllStandardOutput();
    QCOMPARE(replay.exitCode(), 0);
    QCOMPARE(received.size(), 28);
    QCOMPARE(arrivals.size(), 28);
    const qint64 pause = arrivals.at(14) - arrivals.at(13);
    QVERIFY2(pause >= 400 && pause < 1500, qPrintable(QString::number(pause)));
}

QTEST_MAIN(tst_LimitsSimulator)
#include "tst_limits_simulator.moc"

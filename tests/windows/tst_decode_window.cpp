// SPDX-License-Identifier: GPL-3.0-or-later
// The headless decoder against a program's window: one noisy recording replayed in the window
// and decoded by vandor-decode gives the same frames (records) and the same counts. Built once
// per program.
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "capture/captureplayer.h"
#include "capture/capturewriter.h"
#include "linkview/capturecontrols.h"
#include "tools/devsim/devicemodel.h"
#include "tools/devsim/faultinjector.h"
#include "mainwindow.h"
#include "linkview/statusline.h"
#include "tests/support/programundertest.h"

class tst_DecodeWindow : public QObject
{
    Q_OBJECT

private slots:
    void sameAsTheWindow();
};

void tst_DecodeWindow::sameAsTheWindow()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("noisy.vcap"));

    // Messages with every kind of fault, written in chunks of any size with now and then a pause.
    const ProgramUnderTest &program = programUnderTest();
    DeviceModel model(program.kind, 3, 5);
    FaultInjector::Shares shares;
    shares.stray = 0.1;
    shares.fakeFrames = 0.05;
    shares.loseByte = 0.02;
    if (program.countsChecksums) {
        shares.badCrc = 0.03;
        shares.badEnd = 0.03;
    }
    FaultInjector faults(program.kind, shares, 5);
    QByteArray stream;
    for (int i = 0; i < program.recordingMessages; ++i) {
        for (const QByteArray &frame : model.next(i * 0.01))
            stream += faults.apply(frame);
    }
    CaptureWriter writer;
    QVERIFY(writer.open(path, 1700000000000));
    QRandomGenerator random(9);
    qint64 micros = 0;
    for (int at = 0; at < stream.size();) {
        const int n = int(random.bounded(1, 64));
        QVERIFY(writer.write(micros, stream.mid(at, n)));
        at += n;
        micros += random.bounded(10) == 0 ? 25000 : 2000;
    }
    QVERIFY(writer.close());

    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy done(window.capture()->player(), &CapturePlayer::finished);
    window.replay(path, 0);
    QVERIFY(done.count() == 1 || done.wait(30000));
    QTest::qWait(300); // the last counts reach the status line
    const LinkCounters shown = window.status()->shown();

    QProcess process;
    process.start(QStringLiteral(VANDOR_DECODE_PATH), program.simulatorDevice + QStringList{path});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    const QList<QByteArray> rows = process.readAllStandardOutput().trimmed().split('\n');
    const QString counts = QString::fromLocal8Bit(process.readAllStandardError());

    const QVector<double> decoded = program.decodedValues(rows);
    QVERIFY2(decoded.size() >= program.recordingValuesAtLeast, qPrintable(QString::number(decoded.size())));
    QCOMPARE(program.plottedValues(&window), decoded);

    const QRegularExpressionMatch m = program.decodeCounts.match(counts);
    QVERIFY2(m.hasMatch(), qPrintable(counts));
    QCOMPARE(m.captured(QStringLiteral("bytes")).toLongLong(), shown.bytes);
    QCOMPARE(m.captured(QStringLiteral("frames")).toLongLong(), shown.frames);
    // Every error the program counts agrees, and the noise made some of each.
    const QList<QPair<QString, qint64>> errors{{QStringLiteral("endErrors"), shown.endErrors},
                                               {QStringLiteral("crcErrors"), shown.crcErrors},
                                               {QStringLiteral("resyncs"), shown.resyncs}};
    int compared = 0;
    for (const auto &error : errors) {
        if (!program.decodeCounts.namedCaptureGroups().contains(error.first))
            continue;
        QCOMPARE(m.captured(error.first).toLongLong(), error.second);
        QVERIFY2(error.second > 0, qPrintable(error.first));
        ++compared;
    }
    QVERIFY(compared > 0);
}

QTEST_MAIN(tst_DecodeWindow)
#include "tst_decode_window.moc"

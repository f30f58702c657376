// The headless decoder against a program's window: one noisy recording replayed in the window
// and decoded by vandor-decode gives the same frames (records) and the same counts. Built once
// per program.
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "capturecontrols.h"
#include "captureplayer.h"
#include "capturewriter.h"
#include "devicemodel.h"
#include "faultinjector.h"
#include "mainwindow.h"
#include "statusline.h"

#ifdef DECODE_VIEWER_EXT
#include "graph_plotter.h"
constexpr DeviceModel::Kind kind = DeviceModel::Tracker;
const QStringList deviceArguments{"--device", "viewer_ext"};
#else
constexpr DeviceModel::Kind kind = DeviceModel::Height;
const QStringList deviceArguments{"--device", "viewer"};
#endif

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
    DeviceModel model(kind, 3, 5);
    FaultInjector::Shares shares;
    shares.stray = 0.1;
    shares.fakeFrames = 0.05;
    shares.loseByte = 0.02;
    if (kind == DeviceModel::Tracker) {
        shares.badCrc = 0.03;
        shares.badEnd = 0.03;
    }
    FaultInjector faults(kind, shares, 5);
    QByteArray stream;
    const int messages = kind == DeviceModel::Tracker ? 150 : 900;
    for (int i = 0; i < messages; ++i) {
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
    QSignalSpy done(window.Capture()->Player(), &CapturePlayer::finished);
    window.replay(path, 0);
    QVERIFY(done.count() == 1 || done.wait(30000));
    QTest::qWait(300); // the last counts reach the status line
    const LinkCounters shown = window.Status()->shown();

    QProcess process;
    process.start(QStringLiteral(VANDOR_DECODE_PATH), deviceArguments + QStringList{path});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    const QList<QByteArray> rows = process.readAllStandardOutput().trimmed().split('\n');
    const QString counts = QString::fromLocal8Bit(process.readAllStandardError());

    QVector<double> decoded;
#ifdef DECODE_VIEWER_EXT
    // Results are what slot 0 plots, in order.
    for (const QByteArray &row : rows) {
        const QList<QByteArray> f = row.split(',');
        if (f.value(0) == "result")
            decoded << f.value(5).toDouble();
    }
    QVERIFY(decoded.size() > 100);
    QCOMPARE(window.GraphPlotter()->Values(0), decoded);
    const QRegularExpressionMatch m = QRegularExpression(
            QStringLiteral("(\\d+) bytes, (\\d+) frames, (\\d+) end-sequence errors, (\\d+) checksum errors")).match(counts);
    QVERIFY2(m.hasMatch(), qPrintable(counts));
    QCOMPARE(m.captured(3).toLongLong(), shown.endErrors);
    QCOMPARE(m.captured(4).toLongLong(), shown.crcErrors);
    QVERIFY(shown.endErrors > 0 && shown.crcErrors > 0);
#else
    for (int i = 1; i < rows.size(); ++i)
        decoded << double(rows.at(i).split(',').value(4).toFloat());
    QVERIFY(decoded.size() > 700);
    QCOMPARE(window.PlotValues(), decoded);
    const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("(\\d+) bytes, (\\d+) records, (\\d+) resyncs")).match(counts);
    QVERIFY2(m.hasMatch(), qPrintable(counts));
    QCOMPARE(m.captured(3).toLongLong(), shown.resyncs);
    QVERIFY(shown.resyncs > 0);
#endif
    QCOMPARE(m.captured(1).toLongLong(), shown.bytes);
    QCOMPARE(m.captured(2).toLongLong(), shown.frames);
}

QTEST_MAIN(tst_DecodeWindow)
#include "tst_decode_window.moc"

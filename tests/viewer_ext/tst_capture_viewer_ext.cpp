// SPDX-License-Identifier: GPL-3.0-or-later
// viewer_ext's recording and replay of the received bytes, through the real window: a session
// recorded live from the simulator over a socat line, played back into a fresh window, and a replay
// beside the live link.
#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include "capturecontrols.h"
#include "capturefiles.h"
#include "captureplayer.h"
#include "capturereader.h"
#include "capturerecorder.h"
#include "deviceframes.h"
#include "extreplayfixture.h"
#include "frameerrors.h"
#include "graph_plotter.h"
#include "mainwindow.h"
#include "simulatorprocess.h"
#include "statusline.h"
#include "virtualserialline.h"
#include "windowprobe.h"

namespace {

// What an operator can read off the window after a session.
struct Seen
{
    QStringList table;
    QString label;
    QVector<double> keys[2];
    QVector<double> values[2];
    LinkCounters counters;
    int crcLines = 0;
    int endLines = 0;
};

using Fixture = ExtReplayFixture;

Seen seen(MainWindow *window)
{
    Seen s;
    auto *table = Fixture::child<QTableWidget>(window, "tableWidget_Tracker");
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            s.table << table->item(r, c)->text();
    s.label = Fixture::child<QLabel>(window, "label_rezult")->text();
    for (int g = 0; g < 2; ++g) {
        s.keys[g] = window->graphPlotter()->Keys(g);
        s.values[g] = window->graphPlotter()->Values(g);
    }
    s.counters = window->status()->shown();
    const QString log = Fixture::child<QTextEdit>(window, "textEdit_log")->toPlainText();
    // Counted whether told one by one or in a busy second's summary: a replay's seconds differ.
    const FrameErrors errors = FrameErrors::inLog(log);
    s.crcLines = errors.crc;
    s.endLines = errors.end;
    return s;
}

} // namespace

class tst_CaptureViewerExt : public QObject, private ExtReplayFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void recordedSessionReplaysTheSame();
    void simulatorReplaysTheRecording();
    void replayKeepsTheRecordedPace();
    void replayAndLinkExcludeEachOther();
    void replayEndsTheRecordingAfterTheLinksLastBytes();
    void resultsOnTheirWayDoNotStartTheNextPlot();

private:
    // A recording of `count` results a tenth of a second apart, the distances counting up from
    // `firstCm`; empty if it could not be written.
    QString recordResults(const QString &name, int count, double firstCm);
    QString recordSession(const QStringList &simArguments, Seen *live);

    VirtualSerialLine *line = nullptr;
};

void tst_CaptureViewerExt::init()
{
    makeFolder();
    line = new VirtualSerialLine;
    QVERIFY2(line->start(false), qPrintable(line->error()));
    qputenv("VIEWER_EXTRA_PORTS", line->devicePath().toLocal8Bit());
}

void tst_CaptureViewerExt::cleanup()
{
    deleteWindows();
    delete line;
    line = nullptr;
    qunsetenv("VIEWER_EXTRA_PORTS");
}

// Records a simulator session live; returns the capture's name, or an empty string on failure.
QString tst_CaptureViewerExt::recordSession(const QStringList &simArguments, Seen *live)
{
    MainWindow *window = newWindow();
    const QString file = dir->filePath(QStringLiteral("session.vcap"));
    CaptureRecorder *recorder = window->capture()->recorder();
    if (!recorder->start(file))
        return QString();
    child<QToolButton>(window, "toolButton_connect")->click();
    if (!QTest::qWaitFor([&] { return logText(window).contains(QStringLiteral("Подключение...OK")); }))
        return QString();
    SimulatorProcess sim;
    if (!sim.run(QStringList{"--port", line->testPath()} + simArguments) || !sim.finish()) {
        qWarning("%s", qPrintable(sim.errorOutput()));
        return QString();
    }
    // Everything the simulator sent has been received and counted once the counts stand still.
    LinkCounters last;
    for (int i = 0; i < 20 && (last.bytes == 0 || window->status()->shown() != last); ++i) {
        last = window->status()->shown();
        QTest::qWait(3 * StatusLine::refreshMs);
    }
    child<QToolButton>(window, "toolButton_connect")->click();
    recorder->stop();
    // The field shows the size while recording and goes when it ends.
    if (!window->capture()->fieldText().isEmpty())
        return QString();
    // A busy second's summary of error lines comes when that second is over.
    const LinkCounters counted = window->status()->shown();
    for (int i = 0;
         i < 30 && !(seen(window).crcLines == counted.crcErrors && seen(window).endLines == counted.endErrors); ++i)
        QTest::qWait(100);
    *live = seen(window);
    return file;
}

void tst_CaptureViewerExt::recordedSessionReplaysTheSame()
{
    Seen live;
    const QString file = recordSession({"--rate", "100", "--count", "150", "--objects", "3", "--random-chunks",
                                        "--bad-crc", "0.03", "--bad-end", "0.02", "--stray", "0.1", "--seed", "5"},
                                       &live);
    QVERIFY(!file.isEmpty());
    QVERIFY2(live.crcLines > 0 && live.endLines > 0, "the session has bad frames to replay too");
    QVERIFY(live.keys[0].size() > 100);
    {
        // The recording holds every byte the window counted.
        CaptureReader reader;
        QVERIFY(reader.open(file));
        CaptureReader::Record record;
        while (reader.next(&record)) {
        }
        QCOMPARE(reader.status(), CaptureReader::Ok);
        QCOMPARE(reader.payloadBytes(), live.counters.bytes);
    }

    MainWindow *window = newWindow();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(replayAll(window, file));
    qInfo("replayed %lld bytes all at once in %lld ms", live.counters.bytes, clock.elapsed());
    QTRY_COMPARE(window->status()->shown(), live.counters);
    QTRY_COMPARE(seen(window).label, live.label);
    QTRY_COMPARE(seen(window).crcLines, live.crcLines);
    QTRY_COMPARE(seen(window).endLines, live.endLines);
    const Seen replayed = seen(window);
    QCOMPARE(replayed.table, live.table);
    QCOMPARE(replayed.crcLines, live.crcLines);
    QCOMPARE(replayed.endLines, live.endLines);
    for (int g = 0; g < 2; ++g) {
        QCOMPARE(replayed.values[g], live.values[g]);
        QCOMPARE(replayed.keys[g].size(), live.keys[g].size());
        // Points carry the recorded arrival times; live they carried the moment the window drew
        // them, a few milliseconds later.
        for (int i = 0; i < live.keys[g].size(); ++i)
            QVERIFY2(qAbs(replayed.keys[g][i] - live.keys[g][i]) < 0.2,
                     qPrintable(QStringLiteral("slot %1 point %2: %3 live, %4 replayed")
                                        .arg(g)
                                        .arg(i)
                                        .arg(live.keys[g][i])
                                        .arg(replayed.keys[g][i])));
    }
    const QStringList lines = WindowProbe::logLines(child<QTextEdit>(window, "textEdit_log"));
    QVERIFY2(lines.filter(QStringLiteral("Воспроизведение окончено: ")).size() == 1, qPrintable(lines.join('\n')));
    QVERIFY(window->status()->text().startsWith(QStringLiteral("Отключено")));
}

void tst_CaptureViewerExt::simulatorReplaysTheRecording()
{
    Seen live;
    const QString file = recordSession({"--rate", "50", "--count", "40", "--objects", "2", "--seed", "9"}, &live);
    QVERIFY(!file.isEmpty());

    // The recording played by the simulator on the line is the device again.
    MainWindow *window = newWindow();
    child<QToolButton>(window, "toolButton_connect")->click();
    QTRY_VERIFY(logText(window).contains(QStringLiteral("Подключение...OK")));
    SimulatorProcess sim;
    QVERIFY(sim.run({"--port", line->testPath(), "--replay", file}));
    QVERIFY2(sim.finish(), qPrintable(sim.errorOutput()));
    QTRY_COMPARE(window->status()->shown(), live.counters);
    QTRY_COMPARE(seen(window).label, live.label);
    const Seen replayed = seen(window);
    QCOMPARE(replayed.table, live.table);
    QCOMPARE(replayed.values[0], live.values[0]);
    QCOMPARE(replayed.values[1], live.values[1]);
}

void tst_CaptureViewerExt::replayKeepsTheRecordedPace()
{
    // Eleven results 60 ms apart: 0.6 s as recorded.
    const QString file = dir->filePath(QStringLiteral("paced.vcap"));
    QList<QByteArray> frames;
    for (int i = 0; i <= 10; ++i)
        frames << DeviceFrames::result(1, 20, 100 + i, 0);
    QString error;
    QVERIFY2(CaptureFiles::writeEvenly(file, 1700000000000, 60000, frames, &error), qPrintable(error));

    MainWindow *window = newWindow();
    CapturePlayer *player = window->capture()->player();
    for (const double speed : {1.0, 4.0}) {
        QSignalSpy progress(player, &CapturePlayer::progress);
        QElapsedTimer clock;
        clock.start();
        window->replay(file, speed);
        QVERIFY(player->isPlaying());
        const QRegularExpression state(QStringLiteral("^Воспроизведение (\\d+)%: paced\\.vcap \\|"));
        QTRY_VERIFY2(state.match(window->status()->text()).hasMatch(), qPrintable(window->status()->text()));
        // Progress is told five times a second, so the slower replay shows some on its way.
        if (speed == 1.0)
            QTRY_VERIFY(state.match(window->status()->text()).captured(1).toInt() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!player->isPlaying(), 5000);
        const qint64 ms = clock.elapsed();
        const qint64 expected = qint64(600 / speed);
        QVERIFY2(ms >= expected - 20, qPrintable(QString::number(ms)));
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last().at(0).toInt(), 1000);
        QVERIFY(window->status()->text().startsWith(QStringLiteral("Отключено |")));
        // The plot's time axis is the recording's: one point per 60 ms, from the first result.
        const QVector<double> keys = window->graphPlotter()->Keys(0);
        QCOMPARE(keys.size(), 11);
        QCOMPARE(keys.last(), 0.6);
        QCOMPARE(window->graphPlotter()->Values(0).last(), 110.0);
    }
}

QString tst_CaptureViewerExt::recordResults(const QString &name, int count, double firstCm)
{
    const QString file = dir->filePath(name);
    QList<QByteArray> frames;
    for (int i = 0; i < count; ++i)
        frames << DeviceFrames::result(1, 20, firstCm + i, 0);
    QString error;
    if (!CaptureFiles::writeEvenly(file, 1700000000000, 100000, frames, &error)) {
        qWarning("%s", qPrintable(error));
        return QString();
    }
    return file;
}

void tst_CaptureViewerExt::replayAndLinkExcludeEachOther()
{
    const QString file = recordResults(QStringLiteral("long.vcap"), 100, 100);
    QVERIFY(!file.isEmpty());

    MainWindow *window = newWindow();
    auto *button = child<QToolButton>(window, "toolButton_connect");
    button->click();
    QTRY_VERIFY(logText(window).contains(QStringLiteral("Подключение...OK")));

    // A replay takes the window from the link.
    CapturePlayer *player = window->capture()->player();
    window->replay(file, 1);
    QVERIFY(player->isPlaying());
    QVERIFY(!button->isChecked());
    QTRY_VERIFY(logText(window).contains(QStringLiteral("Отключение...")));
    QTRY_VERIFY(window->graphPlotter()->Keys(0).size() >= 2);

    // And connecting ends the replay.
    button->click();
    QVERIFY(!player->isPlaying());
    QTRY_VERIFY(logText(window).count(QStringLiteral("Подключение...OK")) == 2);
    const QStringList lines = WindowProbe::logLines(child<QTextEdit>(window, "textEdit_log"));
    QVERIFY2(lines.filter(QStringLiteral("Воспроизведение прервано: ")).size() == 1, qPrintable(lines.join('\n')));
    QVERIFY(window->status()->text().startsWith(QStringLiteral("Подключено: ")));
    // The device's bytes go on as before after the replay.
    SimulatorProcess sim;
    QVERIFY(sim.run({"--port", line->testPath(), "--rate", "50", "--count", "5", "--objects", "1"}));
    QVERIFY2(sim.finish(), qPrintable(sim.errorOutput()));
    QTRY_COMPARE(window->graphPlotter()->Keys(0).size(), 5);
}

void tst_CaptureViewerExt::replayEndsTheRecordingAfterTheLinksLastBytes()
{
    const QString file = recordResults(QStringLiteral("other.vcap"), 5, 100);
    QVERIFY(!file.isEmpty());
    MainWindow *window = newWindow();
    child<QToolButton>(window, "toolButton_connect")->click();
    QTRY_VERIFY(logText(window).contains(QStringLiteral("Подключение...OK")));
    const QString recording = dir->filePath(QStringLiteral("live.vcap"));
    CaptureRecorder *recorder = window->capture()->recorder();
    QVERIFY(recorder->start(recording));

    // While this thread waits for the simulator, the worker reads the bytes and hands them on: the
    // replay starts with them still on their way to the recorder.
    SimulatorProcess sim;
    QVERIFY(sim.run({"--port", line->testPath(), "--rate", "200", "--count", "6", "--objects", "1"}));
    QVERIFY2(sim.finish(), qPrintable(sim.errorOutput()));
    QThread::msleep(200);
    QVERIFY(replayAll(window, file));
    QTRY_VERIFY(!recorder->isRecording());
    QTRY_COMPARE(logText(window).count(QStringLiteral("Запись остановлена перед воспроизведением: ")), 1);

    CaptureReader reader;
    QVERIFY(reader.open(recording));
    qint64 recorded = 0;
    CaptureReader::Record record;
    while (reader.next(&record))
        recorded += record.bytes.size();
    QCOMPARE(reader.status(), CaptureReader::Ok);
    QCOMPARE(recorded, sim.summary().bytes);
    QCOMPARE(window->graphPlotter()->Values(0).size(), 5); // the replay's results alone
}

void tst_CaptureViewerExt::resultsOnTheirWayDoNotStartTheNextPlot()
{
    // A replayed chunk can still wait in the worker thread when the operator connects; what it
    // decodes to belongs to the replay (it may still show in the replay's plot), not to the
    // link's new plot.
    const QString file = recordResults(QStringLiteral("held.vcap"), 20, 300);
    QVERIFY(!file.isEmpty());

    MainWindow *window = newWindow();
    CapturePlayer *player = window->capture()->player();
    QSignalSpy chunks(player, &CapturePlayer::chunk);
    // The worker is kept busy, so that the first chunk waits there.
    QVERIFY(QMetaObject::invokeMethod(window->linkObject(), [] { QThread::msleep(300); }));
    window->replay(file, 0);
    QTRY_VERIFY(!chunks.isEmpty());
    auto *button = child<QToolButton>(window, "toolButton_connect");
    button->click();
    QVERIFY(!player->isPlaying());
    QTRY_VERIFY(logText(window).contains(QStringLiteral("Подключение...OK")));
    QVERIFY(window->graphPlotter()->Keys(0).size() <= 1);

    SimulatorProcess sim;
    QVERIFY(sim.run({"--port", line->testPath(), "--rate", "50", "--count", "5", "--objects", "1"}));
    QVERIFY2(sim.finish(), qPrintable(sim.errorOutput()));
    QTRY_COMPARE(window->graphPlotter()->Keys(0).size(), 5);
    QVERIFY(!window->graphPlotter()->Values(0).contains(300.0));
}

QTEST_MAIN(tst_CaptureViewerExt)
#include "tst_capture_viewer_ext.moc"

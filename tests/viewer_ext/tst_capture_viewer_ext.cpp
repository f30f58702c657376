// SPDX-License-Identifier: GPL-3.0-or-later
// viewer_ext's recording and replay of the received bytes, through the real window: a session
// recorded live from the simulator over a socat line, played back into a fresh window, and a replay
// beside the live link; files that are not a plain session: damaged and foreign files, times and
// waits at the ends of what a recording holds, megabyte chunks; and the recording menu.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QString>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <limits>

#include "capture/captureplayer.h"
#include "capture/capturereader.h"
#include "capture/capturerecorder.h"
#include "capture/capturewriter.h"
#include "linkview/capturecontrols.h"
#include "linkview/statusline.h"
#include "tests/support/capturefiles.h"
#include "tests/support/frameerrors.h"
#include "tests/support/simulatorprocess.h"
#include "tests/support/virtualserialline.h"
#include "tests/support/windowprobe.h"
#include "tools/devsim/deviceframes.h"
#include "viewer_ext/graph_plotter.h"
#include "viewer_ext/mainwindow.h"

// Real viewer_ext windows for the recording and replay tests, derived from beside QObject: a
// temporary folder for the recordings, and windows shown on demand and all deleted in cleanup.
class ExtReplayFixture
{
public:
    template<typename T>
    static T *child(QWidget *window, const char *name)
    {
        return window->findChild<T *>(QLatin1String(name));
    }
    static QString logText(MainWindow *window);

protected:
    // Call from init() and cleanup().
    void makeFolder();
    void deleteWindows();

    MainWindow *newWindow();
    // Replays the file into the window; true once the replay has finished.
    bool replayAll(MainWindow *window, const QString &file, double speed = 0);

    QScopedPointer<QTemporaryDir> dir;
    QList<MainWindow *> windows;
};

void ExtReplayFixture::makeFolder()
{
    dir.reset(new QTemporaryDir);
}

void ExtReplayFixture::deleteWindows()
{
    qDeleteAll(windows);
    windows.clear();
}

MainWindow *ExtReplayFixture::newWindow()
{
    auto *window = new MainWindow;
    windows << window;
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("window not exposed");
    return window;
}

bool ExtReplayFixture::replayAll(MainWindow *window, const QString &file, double speed)
{
    CapturePlayer *player = window->capture()->player();
    QSignalSpy done(player, &CapturePlayer::finished);
    window->replay(file, speed);
    if (!player->isPlaying() && done.isEmpty())
        return false;
    return done.count() == 1 || done.wait(20000);
}

QString ExtReplayFixture::logText(MainWindow *window)
{
    return child<QTextEdit>(window, "textEdit_log")->toPlainText();
}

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
        s.keys[g] = window->graphPlotter()->keys(g);
        s.values[g] = window->graphPlotter()->values(g);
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

namespace {

QStringList qtWarnings;
QtMessageHandler previousHandler = nullptr;

void keepWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg)
        qtWarnings << text;
    previousHandler(type, context, text);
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
    void damagedAndForeignFiles();
    void menuFollowsTheState();
    void extremeTimesAndWaits_data();
    void extremeTimesAndWaits();
    void largeChunksShowInTheLog();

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
        const QVector<double> keys = window->graphPlotter()->keys(0);
        QCOMPARE(keys.size(), 11);
        QCOMPARE(keys.last(), 0.6);
        QCOMPARE(window->graphPlotter()->values(0).last(), 110.0);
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
    QTRY_VERIFY(window->graphPlotter()->keys(0).size() >= 2);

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
    QTRY_COMPARE(window->graphPlotter()->keys(0).size(), 5);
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
    QCOMPARE(window->graphPlotter()->values(0).size(), 5); // the replay's results alone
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
    QVERIFY(window->graphPlotter()->keys(0).size() <= 1);

    SimulatorProcess sim;
    QVERIFY(sim.run({"--port", line->testPath(), "--rate", "50", "--count", "5", "--objects", "1"}));
    QVERIFY2(sim.finish(), qPrintable(sim.errorOutput()));
    QTRY_COMPARE(window->graphPlotter()->keys(0).size(), 5);
    QVERIFY(!window->graphPlotter()->values(0).contains(300.0));
}

void tst_CaptureViewerExt::damagedAndForeignFiles()
{
    MainWindow *window = newWindow();
    CapturePlayer *player = window->capture()->player();

    const QString raw = dir->filePath(QStringLiteral("raw.bin"));
    QFile f(raw);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(DeviceFrames::result(1, 20, 100, 0));
    f.close();
    window->replay(raw, 0);
    QVERIFY(!player->isPlaying());
    QTRY_VERIFY(logText(window).contains(QStringLiteral("Не удалось открыть запись %1: not a capture file").arg(raw)));

    const QString cut = dir->filePath(QStringLiteral("cut.vcap"));
    CaptureWriter writer;
    QVERIFY(writer.open(cut, 1700000000000));
    for (int i = 0; i < 3; ++i)
        QVERIFY(writer.write(i * 1000, DeviceFrames::result(1, 20, 100 + i, 0)));
    QVERIFY(writer.close());
    QFile c(cut);
    QVERIFY(c.open(QIODevice::ReadWrite));
    QVERIFY(c.resize(c.size() - 3));
    c.close();
    QVERIFY(replayAll(window, cut));
    QTRY_COMPARE(window->graphPlotter()->values(0), (QVector<double>{100, 101}));
    QTRY_VERIFY(logText(window).contains(QStringLiteral("Воспроизведение остановлено на повреждении файла")));
    QVERIFY(logText(window).contains(QStringLiteral("record 3 at byte")));
}

void tst_CaptureViewerExt::menuFollowsTheState()
{
    MainWindow *window = newWindow();
    // In the menu bar, before the help menu.
    const QList<QAction *> top = window->menuBar()->actions();
    QVERIFY(top.size() >= 2);
    QCOMPARE(top.at(top.size() - 2)->menu(), window->capture()->menu());
    QCOMPARE(top.at(top.size() - 2)->text(), QStringLiteral("&Запись"));
    QMap<QString, QAction *> actions;
    for (QAction *a : window->capture()->menu()->actions())
        actions.insert(a->text(), a);
    QAction *record = actions.value(QStringLiteral("Записывать принятые байты…"));
    QAction *stopRecord = actions.value(QStringLiteral("Остановить запись"));
    QAction *open = actions.value(QStringLiteral("Открыть запись…"));
    QAction *stopReplay = actions.value(QStringLiteral("Остановить воспроизведение"));
    QAction *speeds = actions.value(QStringLiteral("Скорость воспроизведения"));
    QVERIFY(record && stopRecord && open && stopReplay && speeds && speeds->menu());
    QVERIFY(record->isEnabled() && !stopRecord->isEnabled() && open->isEnabled() && !stopReplay->isEnabled());

    CaptureRecorder *recorder = window->capture()->recorder();
    QVERIFY(recorder->start(dir->filePath(QStringLiteral("m.vcap"))));
    QVERIFY(!record->isEnabled() && stopRecord->isEnabled());
    stopRecord->trigger();
    QVERIFY(!recorder->isRecording());
    QVERIFY(record->isEnabled() && !stopRecord->isEnabled());

    // The speed menu: one choice at a time; a speed from the command line joins it.
    QStringList speedTexts;
    for (QAction *a : speeds->menu()->actions())
        speedTexts << a->text() + (a->isChecked() ? QStringLiteral(" *") : QString());
    QCOMPARE(speedTexts, (QStringList{"Как записано (×1) *", "×2", "×5", "×10", "×100", "Сразу целиком"}));
    speeds->menu()->actions().last()->trigger();
    QCOMPARE(window->capture()->replaySpeed(), 0.0);

    const QString file = dir->filePath(QStringLiteral("slow.vcap"));
    CaptureWriter writer;
    QVERIFY(writer.open(file, 0));
    QVERIFY(writer.write(0, DeviceFrames::result(1, 20, 100, 0)));
    QVERIFY(writer.write(5000000, DeviceFrames::result(1, 20, 101, 0)));
    QVERIFY(writer.close());
    window->replay(file, 0.5);
    QCOMPARE(speeds->menu()->actions().last()->text(), QStringLiteral("×0.5"));
    QVERIFY(speeds->menu()->actions().last()->isChecked());
    QVERIFY(stopReplay->isEnabled());
    QTRY_COMPARE(window->graphPlotter()->values(0).size(), 1);
    stopReplay->trigger();
    QVERIFY(!window->capture()->player()->isPlaying());
    QVERIFY(!stopReplay->isEnabled());
    QTRY_VERIFY(logText(window).contains(QStringLiteral("Воспроизведение прервано: ")));
    QCOMPARE(window->graphPlotter()->values(0).size(), 1);
}

void tst_CaptureViewerExt::extremeTimesAndWaits_data()
{
    QTest::addColumn<qint64>("startMs");
    QTest::addColumn<qint64>("secondMicros");
    QTest::addColumn<double>("speed");
    QTest::addColumn<int>("pointsShown");
    QTest::addColumn<bool>("stillPlaying");
    QTest::addColumn<QString>("logPart");
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 day = 24LL * 3600 * 1000000;
    QTest::addRow("start at the lowest 64-bit time")
            << std::numeric_limits<qint64>::min() << qint64(1000) << 0.0 << 0 << false << "время её начала";
    QTest::addRow("start at the highest 64-bit time")
            << std::numeric_limits<qint64>::max() << qint64(1000) << 0.0 << 0 << false << "время её начала";
    QTest::addRow("a record beyond the year 9999")
            << now << std::numeric_limits<qint64>::max() / 2 << 0.0 << 1 << false << "время записи вне лет 1-9999";
    QTest::addRow("a gap of 30 days as recorded") << now << 30 * day << 1.0 << 1 << true << "скорость ×1";
    QTest::addRow("speed 1e-9") << now << qint64(1000) << 1e-9 << 1 << true << "скорость ×1e-09";
}

// Times a 64-bit recording can hold but no window can show are refused with a line; waits longer
// than a timer can take, from a long gap or a slow speed, are waited in steps.
void tst_CaptureViewerExt::extremeTimesAndWaits()
{
    QFETCH(qint64, startMs);
    QFETCH(qint64, secondMicros);
    QFETCH(double, speed);
    QFETCH(int, pointsShown);
    QFETCH(bool, stillPlaying);
    QFETCH(QString, logPart);
    const QString file = dir->filePath(QStringLiteral("extreme.vcap"));
    CaptureWriter writer;
    QVERIFY(writer.open(file, startMs));
    QVERIFY(writer.write(0, DeviceFrames::result(1, 20, 100, 0)));
    QVERIFY(writer.write(secondMicros, DeviceFrames::result(1, 20, 101, 0)));
    QVERIFY(writer.close());

    qtWarnings.clear();
    previousHandler = qInstallMessageHandler(keepWarnings);
    MainWindow *window = newWindow();
    CapturePlayer *player = window->capture()->player();
    window->replay(file, speed);
    QTRY_VERIFY2(logText(window).contains(logPart), qPrintable(logText(window)));
    QTRY_COMPARE(window->graphPlotter()->values(0).size(), pointsShown);
    QTest::qWait(CapturePlayer::longestWaitMs + 300);
    QCOMPARE(player->isPlaying(), stillPlaying);
    QCOMPARE(window->graphPlotter()->values(0).size(), pointsShown);
    player->stop();
    qInstallMessageHandler(previousHandler);
    QVERIFY2(qtWarnings.filter(QStringLiteral("Timer")).isEmpty(), qPrintable(qtWarnings.join(QLatin1Char('\n'))));
}

// Forty chunks of a megabyte of noise, all at once with the byte log on: each chunk's line shows
// its first bytes and its size.
void tst_CaptureViewerExt::largeChunksShowInTheLog()
{
    const QString file = dir->filePath(QStringLiteral("large.vcap"));
    const int chunks = 40;
    QString error;
    QVERIFY2(CaptureFiles::writeNoise(file, chunks, &error), qPrintable(error));

    MainWindow *window = newWindow();
    child<QCheckBox>(window, "checkBox_LogRxByte")->click();
    CapturePlayer *player = window->capture()->player();
    QSignalSpy done(player, &CapturePlayer::finished);
    QVERIFY(done.isValid());
    window->replay(file, 0);
    QVERIFY(done.wait(120000));
    QTRY_COMPARE(logText(window).count(QStringLiteral("… (1048576 байт)")), chunks);
}

QTEST_MAIN(tst_CaptureViewerExt)
#include "tst_capture_viewer_ext.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// viewer_ext's replay of files that are not a plain session: damaged and foreign files, times and
// waits at the ends of what a recording holds, megabyte chunks; and the recording menu.
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

#include "capturecontrols.h"
#include "capturefiles.h"
#include "captureplayer.h"
#include "capturereader.h"
#include "capturerecorder.h"
#include "capturewriter.h"
#include "deviceframes.h"
#include "extreplayfixture.h"
#include "graph_plotter.h"
#include "mainwindow.h"

namespace {

// Filled by keepWarnings and read by extremeTimesAndWaits, which clears it first so that each data
// row judges only its own warnings.
QStringList qtWarnings;
// Must hold the handler returned by qInstallMessageHandler while keepWarnings is installed, since
// keepWarnings calls it without a null check.
QtMessageHandler previousHandler = nullptr;

void keepWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg)
        qtWarnings << text;
    // Passing each message on keeps it in the test output as well as in the list.
    previousHandler(type, context, text);
}

} // namespace

// QObject has to be the first base, as moc requires; the fixture is a plain class beside it. The
// tests write their own files and replay them without a serial line.
class tst_CaptureViewerExtFiles : public QObject, private ExtReplayFixture
{
    Q_OBJECT

private slots:
    void init() { makeFolder(); }
    // QtTest runs this after a failed check too, so a test that returns early leaves no window
    // behind for the next one.
    void cleanup() { deleteWindows(); }
    void damagedAndForeignFiles();
    void menuFollowsTheState();
    void extremeTimesAndWaits_data();
    void extremeTimesAndWaits();

    void largeChunksShowInTheLog();
};

void tst_CaptureViewerExtFiles::damagedAndForeignFiles()
{
    MainWindow *window = newWindow();
    CapturePlayer *player = window->capture()->player();

    const QString raw = dir->filePath(QStringLiteral("raw.bin"));
    QFile f(raw);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A bare device frame with no capture header around it, so opening it as a recording has to
    // fail.
    f.write(DeviceFrames::result(1, 20, 100, 0));
    f.close();
    window->replay(raw, 0);
    // The refusal is known as soon as replay() returns; only its log line is waited for.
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
    // Three bytes less leave the third record incomplete and the first two whole: distances 100
    // and 101 are still plotted, 102 is not, and the log names record 3.
    QVERIFY(c.resize(c.size() - 3));
    c.close();
    // A replay that stops at damage still emits finished, which is what replayAll waits for.
    QVERIFY(replayAll(window, cut));
    QTRY_COMPARE(window->graphPlotter()->Values(0), (QVector<double>{100, 101}));
    QTRY_VERIFY(logText(window).contains(QStringLiteral("Воспроизведение остановлено на повреждении файла")));
    QVERIFY(logText(window).contains(QStringLiteral("record 3 at byte")));
}

void tst_CaptureViewerExtFiles::menuFollowsTheState()
{
    MainWindow *window = newWindow();
    // In the menu bar, before the help menu.
    const QList<QAction *> top = window->menuBar()->actions();
    QVERIFY(top.size() >= 2);
    QCOMPARE(top.at(top.size() - 2)->menu(), window->capture()->menu());
    QCOMPARE(top.at(top.size() - 2)->text(), QStringLiteral("&Запись"));
    // Keyed by the visible text, so a reworded entry comes back as null and is caught by the check
    // below before it is dereferenced.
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
    // The mark for a checked entry goes into its text, so one comparison covers the order, the
    // wording and the single default choice.
    for (QAction *a : speeds->menu()->actions())
        speedTexts << a->text() + (a->isChecked() ? QStringLiteral(" *") : QString());
    QCOMPARE(speedTexts, (QStringList{"Как записано (×1) *", "×2", "×5", "×10", "×100", "Сразу целиком"}));
    // Has to come before the replay at 0.5, which puts its own entry last. Speed 0 means all at
    // once, without waits.
    speeds->menu()->actions().last()->trigger();
    QCOMPARE(window->capture()->replaySpeed(), 0.0);

    const QString file = dir->filePath(QStringLiteral("slow.vcap"));
    CaptureWriter writer;
    QVERIFY(writer.open(file, 0));
    QVERIFY(writer.write(0, DeviceFrames::result(1, 20, 100, 0)));
    // Five seconds after the first record, which is ten at speed 0.5: long enough for the replay
    // to be still running when it is stopped.
    QVERIFY(writer.write(5000000, DeviceFrames::result(1, 20, 101, 0)));
    QVERIFY(writer.close());
    window->replay(file, 0.5);
    QCOMPARE(speeds->menu()->actions().last()->text(), QStringLiteral("×0.5"));
    QVERIFY(speeds->menu()->actions().last()->isChecked());
    QVERIFY(stopReplay->isEnabled());
    QTRY_COMPARE(window->graphPlotter()->Values(0).size(), 1);
    stopReplay->trigger();
    QVERIFY(!window->capture()->player()->isPlaying());
    QVERIFY(!stopReplay->isEnabled());
    QTRY_VERIFY(logText(window).contains(QStringLiteral("Воспроизведение прервано: ")));
    // Stopping keeps what was already plotted and does not bring in the second result.
    QCOMPARE(window->graphPlotter()->Values(0).size(), 1);
}

void tst_CaptureViewerExtFiles::extremeTimesAndWaits_data()
{
    QTest::addColumn<qint64>("startMs");
    QTest::addColumn<qint64>("secondMicros");
    QTest::addColumn<double>("speed");
    QTest::addColumn<int>("pointsShown");
    QTest::addColumn<bool>("stillPlaying");
    QTest::addColumn<QString>("logPart");
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // In microseconds, the unit of record times. The LL matters: 86,400,000,000 does not fit a
    // 32-bit int.
    const qint64 day = 24LL * 3600 * 1000000;
    QTest::addRow("start at the lowest 64-bit time")
            << std::numeric_limits<qint64>::min() << qint64(1000) << 0.0 << 0 << false << "время её начала";
    QTest::addRow("start at the highest 64-bit time")
            << std::numeric_limits<qint64>::max() << qint64(1000) << 0.0 << 0 << false << "время её начала";
    // Half the 64-bit maximum in microseconds is about 146,000 years. The first record, at the
    // present time, is still shown, hence one point.
    QTest::addRow("a record beyond the year 9999")
            << now << std::numeric_limits<qint64>::max() / 2 << 0.0 << 1 << false << "время записи вне лет 1-9999";
    // 30 days are 2,592,000,000 ms, more than the 2,147,483,647 a 32-bit int timer interval can
    // hold.
    QTest::addRow("a gap of 30 days as recorded") << now << 30 * day << 1.0 << 1 << true << "скорость ×1";
    // One millisecond divided by 1e-9 is 1,000,000,000 ms, about 11.6 days, so the second result
    // stays pending.
    QTest::addRow("speed 1e-9") << now << qint64(1000) << 1e-9 << 1 << true << "скорость ×1e-09";
}

// Times a 64-bit recording can hold but no window can show are refused with a line; waits longer
// than a timer can take, from a long gap or a slow speed, are waited in steps.
void tst_CaptureViewerExtFiles::extremeTimesAndWaits()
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
    // Installed before the window exists, so that warnings from setting up the replay's timers are
    // caught too.
    previousHandler = qInstallMessageHandler(keepWarnings);
    MainWindow *window = newWindow();
    CapturePlayer *player = window->capture()->player();
    window->replay(file, speed);
    QTRY_VERIFY2(logText(window).contains(logPart), qPrintable(logText(window)));
    QTRY_COMPARE(window->graphPlotter()->Values(0).size(), pointsShown);
    // Outlasts one full step of a long wait. A player that took the end of a step for the end of
    // the wait would show the second point or finish by now.
    QTest::qWait(CapturePlayer::longestWaitMs + 300);
    QCOMPARE(player->isPlaying(), stillPlaying);
    QCOMPARE(window->graphPlotter()->Values(0).size(), pointsShown);
    player->stop();
    // Restored before the last check, so that a failure there does not leave keepWarnings
    // installed.
    qInstallMessageHandler(previousHandler);
    // Only warnings that mention a timer count; others do not fail the test.
    QVERIFY2(qtWarnings.filter(QStringLiteral("Timer")).isEmpty(), qPrintable(qtWarnings.join(QLatin1Char('\n'))));
}

// Forty chunks of a megabyte of noise, all at once with the byte log on: each chunk's line shows
// its first bytes and its size.
void tst_CaptureViewerExtFiles::largeChunksShowInTheLog()
{
    const QString file = dir->filePath(QStringLiteral("large.vcap"));
    const int chunks = 40;
    QString error;
    QVERIFY2(CaptureFiles::writeNoise(file, chunks, &error), qPrintable(error));

    MainWindow *window = newWindow();
    child<QCheckBox>(window, "checkBox_LogRxByte")->click();
    CapturePlayer *player = window->capture()->player();
    // Connected before the replay starts, so the end cannot be missed.
    QSignalSpy done(player, &CapturePlayer::finished);
    QVERIFY(done.isValid());
    window->replay(file, 0);
    QVERIFY(done.wait(120000));
    // 1048576 is 1024 × 1024, the size of one chunk. The count is polled because log lines may
    // still arrive after the player has finished.
    QTRY_COMPARE(logText(window).count(QStringLiteral("… (1048576 байт)")), chunks);
}

QTEST_MAIN(tst_CaptureViewerExtFiles)
#include "tst_capture_viewer_ext_files.moc"

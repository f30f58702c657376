// SPDX-License-Identifier: GPL-3.0-or-later
// A recording as a timeline in viewer_ext's real window: a seek shows what playing up to the same
// moment shows (table, label, the plot's last 20 s, counters), for clean, noisy, silent and
// damaged recordings at random moments; a step forward and back comes back to the same state,
// and a step is one measurement where a chunk holds several; the bar, its keys and its trouble
// marks.
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include "capture/captureindex.h"
#include "capture/captureplayer.h"
#include "linkview/capturecontrols.h"
#include "linkview/markedslider.h"
#include "linkview/recordingexport.h"
#include "linkview/replaybar.h"
#include "linkview/statusline.h"
#include "plot/plotcontrol.h"
#include "tests/support/capturefiles.h"
#include "tests/support/linerecording.h"
#include "tools/devsim/devicemodel.h"
#include "viewer_ext/graph_plotter.h"
#include "viewer_ext/mainwindow.h"

Q_DECLARE_METATYPE(LineRecording)

namespace {

struct Shown
{
    QStringList table;
    QString label;
    QStringList points; // "slot time_ms value" of the points of the last 20 s
    LinkCounters counters;
    qint64 position = 0;

    bool operator==(const Shown &o) const
    {
        return table == o.table && label == o.label && points == o.points && counters == o.counters
                && position == o.position;
    }
};

char *toString(const Shown &s)
{
    return qstrdup(qPrintable(QStringLiteral("at %1 µs: label \"%2\", counters %3/%4/%5/%6, %7 points, table %8")
                                      .arg(s.position)
                                      .arg(s.label)
                                      .arg(s.counters.bytes)
                                      .arg(s.counters.frames)
                                      .arg(s.counters.crcErrors)
                                      .arg(s.counters.endErrors)
                                      .arg(s.points.size())
                                      .arg(s.table.join(QLatin1Char('|')))));
}

template<typename T>
T *child(QWidget *window, const char *name)
{
    return window->findChild<T *>(QString::fromLatin1(name));
}

Shown shown(MainWindow *window)
{
    Shown s;
    auto *table = child<QTableWidget>(window, "tableWidget_Tracker");
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            s.table << (table->item(r, c) ? table->item(r, c)->text() : QString());
    s.label = child<QLabel>(window, "label_rezult")->text();
    CapturePlayer *player = window->capture()->player();
    s.position = player->positionMicros();
    const double fromMs = double(player->startMsecsSinceEpoch() + s.position / 1000) - graph_plotter::windowSeconds * 1000;
    graph_plotter *plotter = window->graphPlotter();
    for (int slot = 0; slot < 2; ++slot) {
        const QVector<double> &keys = plotter->keys(slot);
        const QVector<double> &values = plotter->values(slot);
        for (int i = 0; i < keys.size(); ++i) {
            const double ms = double(plotter->timeBase()) + keys.at(i) * 1000.0;
            if (ms >= fromMs)
                s.points << QStringLiteral("%1 %2 %3").arg(slot).arg(ms, 0, 'f', 3).arg(values.at(i));
        }
    }
    s.counters = window->status()->shown();
    return s;
}

} // namespace

class TestReplayViewerExt : public QObject
{
    Q_OBJECT

private slots:
    void seekShowsWhatPlayingShows_data();
    void seekShowsWhatPlayingShows();
    void stepIsOneMeasurement();
    void barKeysAndMarks();
    void exportWholeAndRange();

private:
    bool waitPositioned(MainWindow *window, const std::function<void()> &action);
    QString makeFile(const LineRecording &recording, const QString &name);

    QTemporaryDir dir;
};

QString TestReplayViewerExt::makeFile(const LineRecording &recording, const QString &name)
{
    const QString file = dir.filePath(name + QStringLiteral(".vcap"));
    QString error;
    if (!recording.write(file, &error))
        qWarning("%s", qPrintable(error));
    return file;
}

bool TestReplayViewerExt::waitPositioned(MainWindow *window, const std::function<void()> &action)
{
    QSignalSpy positioned(window->replayBar(), &ReplayBar::positioned);
    action();
    return positioned.count() > 0 || positioned.wait(60000);
}

void TestReplayViewerExt::seekShowsWhatPlayingShows_data()
{
    QTest::addColumn<LineRecording>("recording");
    LineRecording clean;
    clean.seconds = 50;
    QTest::addRow("clean") << clean;
    LineRecording noisy = clean;
    noisy.seed = 5;
    noisy.faults.badCrc = 0.02;
    noisy.faults.badEnd = 0.01;
    noisy.faults.stray = 0.01;
    noisy.faults.loseByte = 0.005;
    QTest::addRow("noisy") << noisy;
    LineRecording gaps = clean;
    gaps.seed = 9;
    gaps.seconds = 70;
    gaps.gaps = {{8, 1.5}, {20, 25}};
    QTest::addRow("with gaps") << gaps;
    LineRecording damaged = noisy;
    damaged.seed = 13;
    damaged.damagedEnd = true;
    QTest::addRow("damaged at the end") << damaged;
}

void TestReplayViewerExt::seekShowsWhatPlayingShows()
{
    QFETCH(LineRecording, recording);
    const QString file = makeFile(recording, QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));

    // One window plays up to each moment from the start, the other seeks there.
    MainWindow played;
    MainWindow sought;
    played.show();
    sought.show();
    CapturePlayer *playing = played.capture()->player();
    CapturePlayer *seeking = sought.capture()->player();

    QRandomGenerator random(recording.seed);
    const qint64 span = qint64(recording.seconds * 1e6);
    QList<qint64> moments;
    for (int i = 0; i < 3; ++i)
        moments << 3000000 + qint64(random.bounded(double(span - 4000000)));
    if (!recording.gaps.isEmpty())
        moments << qint64((recording.gaps.last().first + recording.gaps.last().second * 0.8) * 1e6);
    moments << span + 1000000; // beyond the end: the last record

    bool first = true;
    for (const qint64 at : moments) {
        QVERIFY(waitPositioned(&played, [&] {
            playing->start(file, 0);
            playing->playTo(at);
        }));
        QVERIFY(waitPositioned(&sought, [&] {
            if (first)
                sought.replayAt(file, at);
            else
                QVERIFY(seeking->seek(at));
        }));
        first = false;
        QVERIFY(seeking->isPaused());
        QTRY_COMPARE(shown(&sought), shown(&played));
        QVERIFY(!shown(&played).label.isEmpty());
    }

    // A step forward and back comes back to the same state.
    QVERIFY(waitPositioned(&sought, [&] { seeking->seek(moments.first()); }));
    QVERIFY(waitPositioned(&sought, [&] { QVERIFY(seeking->stepBy(1)); }));
    QTest::qWait(0);
    const CapturePlayer::Point stepped = seeking->point();
    QVERIFY(seeking->positionMicros() > moments.first());
    // Played up to the same byte, the other window agrees with the step.
    const QString part = dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + "_part.vcap");
    qint64 lastMicros = -1;
    QString error;
    QVERIFY2(CaptureFiles::writeBeginning(file, shown(&sought).counters.bytes, part, &lastMicros, &error),
             qPrintable(error));
    QVERIFY(waitPositioned(&played, [&] {
        playing->start(part, 0);
        playing->playTo(lastMicros);
    }));
    QTRY_COMPARE(shown(&sought), shown(&played));
    const Shown once = shown(&sought);
    QVERIFY(waitPositioned(&sought, [&] { QVERIFY(seeking->stepBy(1)); }));
    QVERIFY(seeking->point() != stepped);
    QVERIFY(waitPositioned(&sought, [&] { QVERIFY(seeking->stepBy(-1)); }));
    QVERIFY(seeking->point() == stepped);
    QTRY_COMPARE(shown(&sought), once);
}

// Measurements of one object (three frames) in chunks of 60 to 240 bytes, cut anywhere: a chunk
// holds up to five of them. Each step shows one measurement more, as playing the same bytes shows
// it; as many steps back pass the same states again.
void TestReplayViewerExt::stepIsOneMeasurement()
{
    constexpr int frameBytes = 14;
    constexpr int measurementBytes = 3 * frameBytes;
    DeviceModel model(DeviceModel::Tracker, 1, 41);
    QRandomGenerator random(42);
    QByteArray stream;
    for (int i = 0; i < 1500; ++i) {
        const QVector<QByteArray> frames = model.next(i * 0.02);
        QCOMPARE(frames.size() * frameBytes, measurementBytes);
        for (const QByteArray &frame : frames)
            stream += frame;
    }
    QList<QByteArray> chunks;
    for (int at = 0; at < stream.size();) {
        const int size = qMin(int(random.bounded(60, 241)), int(stream.size()) - at);
        chunks << stream.mid(at, size);
        at += size;
    }
    const QString file = dir.filePath(QStringLiteral("dense.vcap"));
    QString error;
    QVERIFY2(CaptureFiles::writeEvenly(file, 1797066000000LL, 100000, chunks, &error), qPrintable(error));

    MainWindow stepping;
    MainWindow played;
    stepping.show();
    played.show();
    CapturePlayer *player = stepping.capture()->player();
    QVERIFY(waitPositioned(&stepping, [&] { stepping.replayAt(file, 30000000); }));
    QVERIFY(waitPositioned(&stepping, [&] { QVERIFY(player->stepBy(1)); }));
    QTRY_VERIFY(!shown(&stepping).label.isEmpty());
    // A step stands at the end of a measurement's result.
    QCOMPARE(shown(&stepping).counters.bytes % measurementBytes, qint64(0));

    constexpr int steps = 12;
    QList<Shown> states{shown(&stepping)};
    bool sameChunk = false;
    for (int k = 1; k <= steps; ++k) {
        QVERIFY(waitPositioned(&stepping, [&] { QVERIFY(player->stepBy(1)); }));
        const Shown now = shown(&stepping);
        QCOMPARE(now.counters.frames, states.last().counters.frames + 3);
        QCOMPARE(now.counters.bytes, states.last().counters.bytes + measurementBytes);
        sameChunk = sameChunk || now.position == states.last().position;

        const QString part = dir.filePath(QStringLiteral("dense_%1.vcap").arg(k));
        qint64 lastMicros = -1;
        QVERIFY2(CaptureFiles::writeBeginning(file, now.counters.bytes, part, &lastMicros, &error), qPrintable(error));
        QVERIFY(waitPositioned(&played, [&] {
            played.capture()->player()->start(part, 0);
            played.capture()->player()->playTo(lastMicros);
        }));
        QTRY_COMPARE(shown(&stepping), shown(&played));
        states << shown(&stepping);
    }
    QVERIFY(sameChunk);
    for (int k = steps - 1; k >= 0; --k) {
        QVERIFY(waitPositioned(&stepping, [&] { QVERIFY(player->stepBy(-1)); }));
        QTRY_COMPARE(shown(&stepping), states.at(k));
    }
}

void TestReplayViewerExt::barKeysAndMarks()
{
    LineRecording recording;
    recording.seconds = 30;
    recording.seed = 21;
    recording.faults.badCrc = 0.01;
    recording.gaps = {{10, 2}};
    const QString file = makeFile(recording, QStringLiteral("bar"));

    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ReplayBar *bar = window.replayBar();
    QVERIFY(!bar->isVisible());
    CapturePlayer *player = window.capture()->player();
    // As --replay-at 5 opens it.
    QVERIFY(waitPositioned(&window, [&] { window.replayAt(file, QStringLiteral("5")); }));
    QVERIFY(bar->isVisible());
    QVERIFY(player->isPaused());
    QVERIFY(player->positionMicros() <= 5000000 && player->positionMicros() > 4980000);
    // The position as recording time and time since the start.
    QVERIFY2(bar->positionText().contains(QStringLiteral("(+0:00:0")), qPrintable(bar->positionText()));
    auto *slider = child<MarkedSlider>(&window, "slider_replayPosition");
    QVERIFY(slider->isEnabled());
    QCOMPARE(slider->markCount(), player->index()->markCount());
    QVERIFY(slider->markCount() > 10);

    // Right and left move by a second, Home and End to the ends.
    QVERIFY(waitPositioned(&window, [&] { QTest::keyClick(&window, Qt::Key_Right); }));
    QVERIFY(player->positionMicros() > 5980000 && player->positionMicros() <= 6000000);
    QVERIFY(waitPositioned(&window, [&] { QTest::keyClick(&window, Qt::Key_Left); }));
    QVERIFY(player->positionMicros() > 4980000 && player->positionMicros() <= 5000000);
    QVERIFY(waitPositioned(&window, [&] { QTest::keyClick(&window, Qt::Key_End); }));
    QCOMPARE(player->positionMicros(), player->index()->lastMicros());
    QVERIFY(waitPositioned(&window, [&] { QTest::keyClick(&window, Qt::Key_Home); }));
    QCOMPARE(player->positionMicros(), player->index()->firstMicros());

    // The next trouble: the position stands at it and the log says what it is.
    auto *log = child<QTextEdit>(&window, "textEdit_log");
    QVERIFY(waitPositioned(&window, [&] { QTest::keyClick(&window, Qt::Key_PageDown); }));
    const CaptureIndex::Mark first = player->index()->mark(0);
    QCOMPARE(player->positionMicros(), first.micros);
    QTRY_VERIFY(log->toPlainText().contains(QStringLiteral("Проблема 1 из %1").arg(player->index()->markCount())));
    // The gap is found going forward, and the log tells its length.
    while (player->index()->mark(player->index()->nextMark(player->positionMicros())).kind != CaptureScanner::Gap)
        QVERIFY(waitPositioned(&window, [&] { window.replayBar()->nextProblem(); }));
    QVERIFY(waitPositioned(&window, [&] { QTest::keyClick(&window, Qt::Key_PageDown); }));
    QTRY_VERIFY(log->toPlainText().contains(QStringLiteral("пауза в приёме 2.0")));

    // A typed time, as the CSV writes it or in seconds from the start.
    QVERIFY(waitPositioned(&window, [&] { QVERIFY(bar->goTo(QStringLiteral("12.5"))); }));
    QVERIFY(player->positionMicros() <= 12500000 && player->positionMicros() > 12480000);
    const QString iso = QDateTime::fromMSecsSinceEpoch(recording.startMs + 20000).toOffsetFromUtc(3600).toString(Qt::ISODateWithMs);
    QVERIFY(waitPositioned(&window, [&] { QVERIFY(bar->goTo(iso)); }));
    QVERIFY(player->positionMicros() <= 20000000 && player->positionMicros() > 19980000);
    QVERIFY(!bar->goTo(QStringLiteral("noon")));

    // Space is still the plot's pause, not the replay's.
    const bool plotPaused = window.plotControls()->isPaused();
    QTest::keyClick(&window, Qt::Key_Space);
    QCOMPARE(window.plotControls()->isPaused(), !plotPaused);
    QVERIFY(player->isPaused());
    QTest::keyClick(&window, Qt::Key_Space);
    QCOMPARE(window.plotControls()->isPaused(), plotPaused);

    // Play goes on from the position; the close button ends the recording and hides the bar.
    child<QToolButton>(&window, "toolButton_replayPlay")->click();
    QVERIFY(!player->isPaused());
    QTRY_VERIFY(player->positionMicros() > 20000000);
    child<QToolButton>(&window, "toolButton_replayClose")->click();
    QVERIFY(!player->isOpen());
    QVERIFY(!bar->isVisible());
}

// "Экспорт CSV…" of a paused recording: the whole of it, or a range, as the headless decoder writes it.
void TestReplayViewerExt::exportWholeAndRange()
{
    LineRecording recording;
    recording.seconds = 30;
    recording.seed = 31;
    recording.faults.badCrc = 0.01;
    const QString file = makeFile(recording, QStringLiteral("export"));
    QProcess decoder;
    decoder.start(RecordingExport::decoderPath(), {file});
    QVERIFY(decoder.waitForFinished(60000));
    const QList<QByteArray> wholeRows = decoder.readAllStandardOutput().trimmed().split('\n');
    QVERIFY(wholeRows.size() > 1000);

    MainWindow window;
    window.show();
    QVERIFY(waitPositioned(&window, [&] { window.replayAt(file, 15000000); }));
    auto *log = child<QTextEdit>(&window, "textEdit_log");
    const auto written = [&](const QString &name) {
        QFile csv(name);
        return csv.open(QIODevice::ReadOnly) ? csv.readAll().trimmed().split('\n') : QList<QByteArray>();
    };

    const QString whole = dir.filePath(QStringLiteral("whole.csv"));
    QSignalSpy done(window.findChild<RecordingExport *>(), &RecordingExport::finished);
    QVERIFY(done.isValid());
    QVERIFY(window.ExportRecordingCsv(whole, QString(), QString()));
    QVERIFY(done.wait(60000));
    QCOMPARE(done.takeFirst().at(0).toBool(), true);
    QCOMPARE(written(whole), wholeRows);
    QTRY_VERIFY(log->toPlainText().contains(
            QStringLiteral("CSV сохранён: %1, строк данных: %2").arg(QDir::toNativeSeparators(whole)).arg(wholeRows.size() - 1)));

    // From 10 s to the ISO time of 20 s: the rows of the whole decode whose t_s lies between.
    const QString part = dir.filePath(QStringLiteral("part.csv"));
    const QString to = QDateTime::fromMSecsSinceEpoch(recording.startMs + 20000).toOffsetFromUtc(7200).toString(Qt::ISODateWithMs);
    QVERIFY(window.ExportRecordingCsv(part, QStringLiteral("10"), to));
    QVERIFY(done.wait(60000));
    QCOMPARE(done.takeFirst().at(0).toBool(), true);
    QList<QByteArray> expected{wholeRows.first()};
    for (int i = 1; i < wholeRows.size(); ++i) {
        const double t = wholeRows.at(i).split(',').value(2).toDouble();
        if (t >= 10 && t <= 20)
            expected << wholeRows.at(i);
    }
    QVERIFY(expected.size() > 100 && expected.size() < wholeRows.size() / 2);
    QCOMPARE(written(part), expected);

    // A moment that is none: nothing is written, and the log says why.
    const QString wrong = dir.filePath(QStringLiteral("wrong.csv"));
    QVERIFY(window.ExportRecordingCsv(wrong, QStringLiteral("noon"), QString()));
    QVERIFY(done.wait(60000));
    QCOMPARE(done.takeFirst().at(0).toBool(), false);
    QVERIFY(!QFile::exists(wrong));
    QTRY_VERIFY(log->toPlainText().contains(QStringLiteral("Ошибка: CSV не сохранён: %1").arg(QDir::toNativeSeparators(wrong))));
}

QTEST_MAIN(TestReplayViewerExt)
#include "tst_replay_viewer_ext.moc"

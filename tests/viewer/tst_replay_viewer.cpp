// SPDX-License-Identifier: GPL-3.0-or-later
// A recording as a timeline in viewer's real window: a seek shows what playing up to the same
// moment shows (label, the current and the previous sweep, counters), for clean, noisy, silent
// and damaged recordings at random moments, and a step forward and back comes back to the same
// state; a step is one record, wherever the recording's chunks cut the records. The bar's keys
// are those of viewer_ext's and tested there.
#include <QLabel>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include "capture/captureindex.h"
#include "capture/captureplayer.h"
#include "linkview/capturecontrols.h"
#include "linkview/replaybar.h"
#include "linkview/statusline.h"
#include "tests/support/capturefiles.h"
#include "tests/support/linerecording.h"
#include "viewer/heightscanner.h"
#include "viewer/mainwindow.h"

Q_DECLARE_METATYPE(LineRecording)

namespace {

struct Shown
{
    QString label;
    QVector<double> keys;
    QVector<double> values;
    QVector<double> previousKeys;
    QVector<double> previousValues;
    QVector<qint64> previousTimes;
    LinkCounters counters;
    qint64 position = 0;

    bool operator==(const Shown &o) const
    {
        return label == o.label && keys == o.keys && values == o.values && previousKeys == o.previousKeys
                && previousValues == o.previousValues && previousTimes == o.previousTimes && counters == o.counters
                && position == o.position;
    }
};

char *toString(const Shown &s)
{
    return qstrdup(qPrintable(QStringLiteral("at %1 µs: label \"%2\", counters %3/%4/%5, sweeps %6 (first key %7) "
                                             "and %8 (first key %9)")
                                      .arg(s.position)
                                      .arg(s.label)
                                      .arg(s.counters.bytes)
                                      .arg(s.counters.frames)
                                      .arg(s.counters.resyncs)
                                      .arg(s.keys.size())
                                      .arg(s.keys.value(0, -1))
                                      .arg(s.previousKeys.size())
                                      .arg(s.previousKeys.value(0, -1))));
}

Shown shown(MainWindow *window)
{
    Shown s;
    s.label = window->findChild<QLabel *>(QStringLiteral("label_distance"))->text();
    s.keys = window->plotKeys();
    s.values = window->plotValues();
    s.previousKeys = window->previousSweep().keys;
    s.previousValues = window->previousSweep().values;
    s.previousTimes = window->previousSweep().times;
    s.counters = window->status()->shown();
    s.position = window->capture()->player()->positionMicros();
    return s;
}

bool waitPositioned(MainWindow *window, const std::function<void()> &action)
{
    QSignalSpy positioned(window->replayBar(), &ReplayBar::positioned);
    action();
    return positioned.count() > 0 || positioned.wait(60000);
}

} // namespace

class TestReplayViewer : public QObject
{
    Q_OBJECT

private slots:
    void seekShowsWhatPlayingShows_data();
    void seekShowsWhatPlayingShows();
    void stepIsOneRecord_data();
    void stepIsOneRecord();

private:
    QTemporaryDir dir;
};

void TestReplayViewer::seekShowsWhatPlayingShows_data()
{
    QTest::addColumn<LineRecording>("recording");
    LineRecording clean;
    clean.kind = DeviceModel::Height;
    clean.seconds = 20;
    QTest::addRow("clean") << clean;
    LineRecording noisy = clean;
    noisy.seed = 5;
    noisy.faults.stray = 0.01;
    noisy.faults.loseByte = 0.01;
    QTest::addRow("noisy") << noisy;
    LineRecording gaps = clean;
    gaps.seed = 9;
    gaps.seconds = 30;
    gaps.gaps = {{4, 1.5}, {10, 8}};
    QTest::addRow("with gaps") << gaps;
    LineRecording damaged = noisy;
    damaged.seed = 13;
    damaged.damagedEnd = true;
    QTest::addRow("damaged at the end") << damaged;
}

void TestReplayViewer::seekShowsWhatPlayingShows()
{
    QFETCH(LineRecording, recording);
    const QString file = dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + ".vcap");
    QString error;
    QVERIFY2(recording.write(file, &error), qPrintable(error));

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
        moments << 1000000 + qint64(random.bounded(double(span - 2000000)));
    if (!recording.gaps.isEmpty())
        moments << qint64((recording.gaps.last().first + recording.gaps.last().second * 0.5) * 1e6);
    moments << span + 1000000;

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
        // Far enough in for two sweeps: the seek starts within the recording.
        if (at > 8000000)
            QVERIFY(seeking->startPoint() && seeking->startPoint()->records > 0);
        QTRY_COMPARE(shown(&sought), shown(&played));
        QVERIFY(!shown(&played).keys.isEmpty());
    }

    // A record forward and back.
    QVERIFY(waitPositioned(&sought, [&] { seeking->seek(moments.first()); }));
    QVERIFY(waitPositioned(&sought, [&] { QVERIFY(seeking->stepBy(1)); }));
    // The step may stand inside a chunk: the other window plays the same bytes.
    const QString part = dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + "_part.vcap");
    qint64 lastMicros = -1;
    QVERIFY2(CaptureFiles::writeBeginning(file, shown(&sought).counters.bytes, part, &lastMicros, &error),
             qPrintable(error));
    QVERIFY(waitPositioned(&played, [&] {
        playing->start(part, 0);
        playing->playTo(lastMicros);
    }));
    QTRY_COMPARE(shown(&sought), shown(&played));
    const Shown once = shown(&sought);
    QVERIFY(waitPositioned(&sought, [&] { QVERIFY(seeking->stepBy(1)); }));
    QCOMPARE(shown(&sought).counters.frames, once.counters.frames + 1);
    QVERIFY(waitPositioned(&sought, [&] { QVERIFY(seeking->stepBy(-1)); }));
    QTRY_COMPARE(shown(&sought), once);
}

void TestReplayViewer::stepIsOneRecord_data()
{
    QTest::addColumn<LineRecording>("recording");
    QTest::addColumn<qint64>("from");
    // Chunks of 1 to 10 ms of the line: 2 to 19 records each.
    LineRecording clean;
    clean.kind = DeviceModel::Height;
    clean.seconds = 8;
    clean.seed = 3;
    QTest::addRow("clean") << clean << qint64(2000000);
    LineRecording noisy = clean;
    noisy.seed = 17;
    noisy.faults.stray = 0.02;
    noisy.faults.loseByte = 0.02;
    QTest::addRow("noisy") << noisy << qint64(5000000);
    // Records closed by the pause before the next chunk, and a step back over the silence.
    LineRecording gap = clean;
    gap.seed = 23;
    gap.gaps = {{3, 0.5}};
    QTest::addRow("over a gap") << gap << qint64(2990000);
}

// Each step shows one record more, as playing the same bytes shows them; as many steps back
// pass the same states again.
void TestReplayViewer::stepIsOneRecord()
{
    QFETCH(LineRecording, recording);
    QFETCH(qint64, from);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
    const QString file = dir.filePath(tag + ".vcap");
    QString error;
    QVERIFY2(recording.write(file, &error), qPrintable(error));

    MainWindow stepping;
    MainWindow played;
    stepping.show();
    played.show();
    CapturePlayer *player = stepping.capture()->player();
    QVERIFY(waitPositioned(&stepping, [&] { stepping.replayAt(file, from); }));
    // A seek stands at the end of a chunk, a step at a record: back from the seek is one record
    // fewer, forward one more.
    QTRY_VERIFY(shown(&stepping).counters.frames > 0);
    const qint64 sought = shown(&stepping).counters.frames;
    QVERIFY(waitPositioned(&stepping, [&] { QVERIFY(player->stepBy(-1)); }));
    QCOMPARE(shown(&stepping).counters.frames, sought - 1);
    QVERIFY(waitPositioned(&stepping, [&] { QVERIFY(player->stepBy(1)); }));
    QCOMPARE(shown(&stepping).counters.frames, sought);
    QTRY_VERIFY(!shown(&stepping).label.isEmpty());

    constexpr int steps = 40;
    QList<Shown> states{shown(&stepping)};
    bool sameChunk = false;
    bool crossedGap = false;
    for (int k = 1; k <= steps; ++k) {
        QVERIFY(waitPositioned(&stepping, [&] { QVERIFY(player->stepBy(1)); }));
        const Shown before = states.last();
        Shown now = shown(&stepping);
        QCOMPARE(now.counters.frames, before.counters.frames + 1);
        // The record is the current sweep's last point, or the first of a new one.
        if (now.keys.size() == 1)
            QCOMPARE(now.previousKeys.size(), before.keys.size());
        else
            QCOMPARE(now.keys.size(), before.keys.size() + 1);
        sameChunk = sameChunk || now.position == before.position;
        crossedGap = crossedGap || now.position - before.position > 400000;

        // Playing the same bytes, cut where the step stands, shows the same.
        const QString part = dir.filePath(QStringLiteral("%1_%2.vcap").arg(tag).arg(k));
        qint64 lastMicros = -1;
        QVERIFY2(CaptureFiles::writeBeginning(file, now.counters.bytes, part, &lastMicros, &error), qPrintable(error));
        QVERIFY(waitPositioned(&played, [&] {
            played.capture()->player()->start(part, 0);
            played.capture()->player()->playTo(lastMicros);
        }));
        QTRY_COMPARE(shown(&stepping), shown(&played));
        QVERIFY(!shown(&stepping).label.isEmpty());
        states << shown(&stepping);
    }
    // Steps stood more than once within one chunk, and went over the silence where there is one.
    QVERIFY(sameChunk);
    QCOMPARE(crossedGap, !recording.gaps.isEmpty());

    for (int k = steps - 1; k >= 0; --k) {
        QVERIFY(waitPositioned(&stepping, [&] { QVERIFY(player->stepBy(-1)); }));
        QTRY_COMPARE(shown(&stepping), states.at(k));
    }

    // Playing on from inside a chunk hands on the rest of it first: the end is the same as
    // playing the whole recording.
    QVERIFY(waitPositioned(&stepping, [&] { QVERIFY(player->stepBy(1)); }));
    QVERIFY(waitPositioned(&played, [&] {
        played.capture()->player()->start(file, 0);
        played.capture()->player()->playTo(from + 1000000);
    }));
    QVERIFY(waitPositioned(&stepping, [&] { player->playTo(from + 1000000); }));
    QTRY_COMPARE(shown(&stepping), shown(&played));
}

QTEST_MAIN(TestReplayViewer)
#include "tst_replay_viewer.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// A recording as a timeline in viewer's real window: a seek shows what playing up to the same
// moment shows (label, the current and the previous sweep, counters), for clean, noisy, silent
// and damaged recordings at random moments, and a step forward and back comes back to the same
// state. The bar's keys are those of viewer_ext's and tested there.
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
    const qint64 stepped = seeking->positionMicros();
    QVERIFY(waitPositioned(&played, [&] {
        playing->start(file, 0);
        playing->playTo(stepped);
    }));
    QTRY_COMPARE(shown(&sought), shown(&played));
    const Shown once = shown(&sought);
    QVERIFY(waitPositioned(&sought, [&] { QVERIFY(seeking->stepBy(1)); }));
    QCOMPARE(shown(&sought).counters.frames > once.counters.frames, true);
    QVERIFY(waitPositioned(&sought, [&] { QVERIFY(seeking->stepBy(-1)); }));
    QTRY_COMPARE(shown(&sought), once);
}

QTEST_MAIN(TestReplayViewer)
#include "tst_replay_viewer.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// viewer's session: the records of a chunk stamped once and filed in the sweep, the record closed
// by a pause, the counts, a replay's clock and a start within a recording.
#include <QSignalSpy>
#include <QtTest>

#include "tools/devsim/deviceframes.h"
#include "viewer/heightsession.h"

class tst_HeightSession : public QObject
{
    Q_OBJECT

private slots:
    void chunkRecordsAreStampedOnceAndFiled();
    void pauseClosesTheLastRecord();
    void replayStampsWithItsClock();
    void startWithinARecording();
};

namespace {

constexpr int points = 4;
constexpr qint64 t0 = 1765000000000; // a wall-clock time in ms

// A clock that moves on by 7 ms at every reading and counts them.
struct TickingClock
{
    qint64 ms = t0;
    int readings = 0;
    HeightSession::Clock clock()
    {
        return [this] {
            ++readings;
            return ms += 7;
        };
    }
};

QByteArray records(double first, int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += DeviceFrames::heightRecord(first + i);
    return bytes;
}

} // namespace

void tst_HeightSession::chunkRecordsAreStampedOnceAndFiled()
{
    TickingClock ticking;
    HeightSession session(points);
    session.setLiveClock(ticking.clock());
    session.setPauseTimer(false);

    // Three whole records and the first half of a fourth: its lead byte confirms the third.
    const QByteArray chunk = records(1.0, 4).left(3 * 6 + 3);
    const QVector<HeightSession::Height> filed = session.take(chunk, 1000);
    QCOMPARE(ticking.readings, 1);
    QCOMPARE(filed.size(), 3);
    QCOMPARE(filed.at(0).metres, 1.0f);
    QCOMPARE(filed.at(2).metres, 3.0f);
    QCOMPARE(filed.at(0).timeMs, filed.at(2).timeMs);
    QCOMPARE(filed.at(2).key, 2.0);
    QCOMPARE(session.sweeps().plotValues(), (QVector<double>{1.0, 2.0, 3.0}));
    QCOMPARE(session.sweeps().plotTimes(), (QVector<qint64>(3, filed.at(0).timeMs)));
    QCOMPARE(session.counters().bytes, qint64(chunk.size()));
    QCOMPARE(session.counters().frames, qint64(3));

    // The rest of the fourth, a fifth and a sixth: the fourth ends a sweep of four, the fifth
    // begins the next, the sixth waits for what follows it.
    const QVector<HeightSession::Height> more = session.take(records(1.0, 6).mid(chunk.size()), 2000);
    QCOMPARE(ticking.readings, 2);
    QCOMPARE(more.size(), 2);
    QCOMPARE(more.at(0).key, 3.0);
    QVERIFY(!more.at(0).sweepEnded);
    QVERIFY(more.at(1).sweepEnded);
    QCOMPARE(more.at(1).key, 0.0);
    QCOMPARE(session.sweeps().previousSweep().values, (QVector<double>{1.0, 2.0, 3.0, 4.0}));
    QCOMPARE(session.counters().frames, qint64(5));
}

void tst_HeightSession::pauseClosesTheLastRecord()
{
    HeightSession session(points);
    session.setPauseTimer(false);
    QSignalSpy afterPause(&session, &HeightSession::heightAfterPause);
    QVERIFY(afterPause.isValid());
    QCOMPARE(session.take(records(7.0, 1), 1000).size(), 0);
    session.flush();
    QCOMPARE(afterPause.count(), 1);
    const auto height = afterPause.at(0).at(0).value<HeightSession::Height>();
    QCOMPARE(height.metres, 7.0f);
    QCOMPARE(session.sweeps().plotValues(), QVector<double>{7.0});
    QCOMPARE(session.counters().frames, qint64(1));
}

void tst_HeightSession::replayStampsWithItsClock()
{
    TickingClock live;
    TickingClock replayed;
    replayed.ms = 1000;
    HeightSession session(points);
    session.setLiveClock(live.clock());
    session.setPauseTimer(false);
    session.followReplay(replayed.clock());
    // A live clock set during the replay waits for its end.
    session.setLiveClock(live.clock());
    QCOMPARE(session.take(records(1.0, 3), 1000).at(0).timeMs, qint64(1007));
    session.useLiveClock();
    QCOMPARE(session.take(records(1.0, 2), 2000).at(0).timeMs, t0 + 7);
    QCOMPARE(replayed.readings, 1);
}

void tst_HeightSession::startWithinARecording()
{
    HeightSession session(points);
    session.setPauseTimer(false);
    session.take(records(1.0, 3), 1000);
    session.reset();
    QVERIFY(session.sweeps().plotKeys().isEmpty());

    // The sweep goes on at its third record.
    session.startWithin(HeightDecoder::State(), 2);
    const QVector<HeightSession::Height> filed = session.take(records(5.0, 3), 2000);
    QCOMPARE(filed.size(), 2);
    QCOMPARE(filed.at(0).key, 2.0);
    QCOMPARE(filed.at(1).key, 3.0);
}

QTEST_MAIN(tst_HeightSession)
#include "tst_heightsession.moc"

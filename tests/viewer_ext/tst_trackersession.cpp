// SPDX-License-Identifier: GPL-3.0-or-later
// viewer_ext's session: each record stamped once, when the plot starts over, and a plot that draws
// from the session's store instead of keeping one.
#include <QtTest>

#include <qcustomplot.h>

#include "viewer_ext/graph_plotter.h"
#include "viewer_ext/trackersession.h"

// Drives a TrackerSession with a clock made for the test, so that the time of a stamp also tells
// how often the clock was read. Headers, objects and results go in, and the returned stamps are
// compared with what the session stored and with its advice to start the plot over. The last test
// joins the session to a graph_plotter and a real QCustomPlot, where points added through the
// plotter must appear in the session's store and on the graph.
class tst_TrackerSession : public QObject
{
    Q_OBJECT

private slots:
    void eachRecordIsStampedOnce();
    void plotStartsOver();
    void plotDrawsFromTheSessionsStore();
};

namespace {

constexpr qint64 t0 = 1765000000000; // a wall-clock time in ms

// A clock that moves on by 7 ms at every reading and counts them.
struct TickingClock
{
    qint64 ms = t0;
    int readings = 0;
    // The function returned points back to this object, so copies of it share one count, and the
    // TickingClock must stay alive and in place while a session reads it.
    TrackerSession::Clock clock()
    {
        return [this] {
            ++readings;
            return ms += 7;
        };
    }
};

QVector<int> ids(int n)
{
    QVector<int> v;
    for (int i = 0; i < n; ++i)
        v << i + 1;
    return v;
}

QVector<float> floats(int n, float first)
{
    QVector<float> v;
    for (int i = 0; i < n; ++i)
        v << first + float(i);
    return v;
}

} // namespace

void tst_TrackerSession::eachRecordIsStampedOnce()
{
    TickingClock ticking;
    TrackerSession session(1000);
    session.setLiveClock(ticking.clock());

    // The first reading gives t0 + 7. Had the session read the clock once more for the stored
    // measurement, the two times would differ by 7 ms.
    const qint64 header = session.header();
    QCOMPARE(ticking.readings, 1);
    QCOMPARE(session.measurement().lastMeasurement().ms, header);

    const TrackerSession::Stamp objects = session.objects(ids(3), floats(3, 10), floats(3, 0), floats(3, 20), 3);
    QCOMPARE(ticking.readings, 2);
    QCOMPARE(session.measurement().lastMeasurement().ms, objects.ms);
    QCOMPARE(session.measurement().lastMeasurement().r, floats(3, 10));

    const TrackerSession::Stamp result = session.result(2, 11.5f, -0.5f, 21.f);
    QCOMPARE(ticking.readings, 3);
    QVERIFY(session.measurement().lastResult().valid);
    QCOMPARE(session.measurement().lastResult().ms, result.ms);
    QCOMPARE(session.measurement().lastResult().r, 11.5f);

    // A replay's clock, then back on the live one, which is the wall clock unless set.
    TickingClock replayed;
    session.followReplay(replayed.clock());
    // Setting a live clock during a replay must not end the replay: the next result still gets the
    // replay clock's first reading. The empty clock takes effect with useLiveClock() below, and
    // the count of 3 at the end shows that the old live clock is no longer read.
    session.setLiveClock({});
    QCOMPARE(session.result(1, 1, 0, 1).ms, t0 + 7);
    session.useLiveClock();
    const qint64 wall = QDateTime::currentMSecsSinceEpoch();
    QVERIFY(qAbs(session.now() - wall) < 60000);
    QCOMPARE(ticking.readings, 3);
}

void tst_TrackerSession::plotStartsOver()
{
    TickingClock ticking;
    TrackerSession session(10);
    session.setLiveClock(ticking.clock());

    QVERIFY2(session.result(1, 5, 0, 20).startsOver, "the first result starts the plot");
    // The stamp just advises a new start; the caller carries it out and reports it here, with the
    // time of the result that caused it.
    session.startedOver(ticking.ms);
    QVERIFY(!session.result(1, 5, 0, 20).startsOver);
    QVERIFY2(!session.objects(ids(3), floats(3, 1), floats(3, 0), floats(3, 1), 3).startsOver,
             "objects never start a plot of their own accord");

    session.turnToSource();
    QVERIFY2(session.result(1, 5, 0, 20).startsOver, "the first result of another source starts the plot");
    session.startedOver(ticking.ms);

    // Objects that would pass the limit start the plot over.
    for (int i = 0; i < 8; ++i)
        session.points().addPointAtKey(1, i, i);
    // The 8 points stored and 2 objects make 10, which is the limit itself and still fits; 3
    // objects would make 11.
    QVERIFY(!session.objects(ids(2), floats(2, 1), floats(2, 0), floats(2, 1), 2).startsOver);
    QVERIFY(session.objects(ids(3), floats(3, 1), floats(3, 0), floats(3, 1), 3).startsOver);
}

void tst_TrackerSession::plotDrawsFromTheSessionsStore()
{
    // Declared before the plotter, which uses the session's store and clock by address, so the
    // session is destroyed after it.
    TrackerSession session(1000);
    QCustomPlot plot;
    graph_plotter plotter;
    plotter.useStore(&session.points());
    plotter.setClock([&session] { return session.now(); });
    plotter.SetPlot(&plot);

    const qint64 at = session.result(1, 5, 0, 20).ms;
    plotter.resetGraphsAt(at);
    QCOMPARE(session.points().timeBase(), at);
    plotter.AddPoint(0, double(at + 1500), 42);
    plotter.AddPoint(1, double(at + 1500), 7);
    QCOMPARE(session.points().pointCount(), qint64(2));
    // Times go in as milliseconds and are kept as seconds from the time base: 1500 ms after it
    // becomes 1.5.
    QCOMPARE(session.points().keys(0), QVector<double>{1.5});
    QCOMPARE(session.points().values(1), QVector<double>{7});
    // Compares addresses, as a copy with equal contents would not do.
    QCOMPARE(&plotter.store(), &session.points());
    // The graph shows what the session holds.
    QCOMPARE(plotter.graph(0)->dataCount(), 1);
    QCOMPARE(plotter.graph(0)->data()->at(0)->value, 42.0);

    // Returns how many points were dropped, here one from each of two graphs, and the session's
    // store is emptied with the plot.
    QCOMPARE(plotter.clearPlot(), qint64(2));
    QCOMPARE(session.points().pointCount(), qint64(0));
}

QTEST_MAIN(tst_TrackerSession)
#include "tst_trackersession.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// When viewer_ext's time plot starts over, without a window.
#include <QtTest>

#include "viewer_ext/plotsession.h"

class tst_PlotSession : public QObject
{
    Q_OBJECT

private slots:
    void results_data();
    void results();
    void objectsKeepWithinTheLimit_data();
    void objectsKeepWithinTheLimit();
    void objectsDoNotArmTheTimeBase();
};

namespace {

constexpr qint64 limit = 1000;
constexpr qint64 t0 = 1765000000000; // a wall-clock time in ms

} // namespace

void tst_PlotSession::results_data()
{
    QTest::addColumn<bool>("connectFirst"); // a connect request after the first result
    QTest::addColumn<qint64>("after");      // ms after the first result
    QTest::addColumn<qint64>("points");
    QTest::addColumn<bool>("startsOver");

    QTest::addRow("a moment later") << false << qint64(200) << qint64(10) << false;
    QTest::addRow("exactly ten minutes later") << false << PlotSession::resetMs << qint64(10) << false;
    QTest::addRow("a millisecond past ten minutes") << false << PlotSession::resetMs + 1 << qint64(10) << true;
    QTest::addRow("the clock set back") << false << qint64(-5000) << qint64(10) << true;
    QTest::addRow("one point short of the limit") << false << qint64(200) << limit - 1 << false;
    QTest::addRow("the store at its limit") << false << qint64(200) << limit << true;
    QTest::addRow("after a connect request") << true << qint64(200) << qint64(10) << true;
}

void tst_PlotSession::results()
{
    QFETCH(bool, connectFirst);
    QFETCH(qint64, after);
    QFETCH(qint64, points);
    QFETCH(bool, startsOver);

    PlotSession session(limit);
    QVERIFY(!session.plotStarted());
    QVERIFY(session.takeResult(t0, 0)); // the first result after start-up
    session.restarted(t0);
    QVERIFY(session.plotStarted());
    QCOMPARE(session.plotTimeRef(), t0);
    if (connectFirst)
        session.disarm();
    QCOMPARE(session.takeResult(t0 + after, points), startsOver);
    QVERIFY(session.plotStarted());
    // The time base moves only when the plot really starts over.
    QCOMPARE(session.plotTimeRef(), t0);
}

void tst_PlotSession::objectsKeepWithinTheLimit_data()
{
    QTest::addColumn<qint64>("points");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<bool>("startsOver");
    QTest::addRow("room left") << qint64(900) << qint64(16) << false;
    QTest::addRow("filling it exactly") << qint64(984) << qint64(16) << false;
    QTest::addRow("one too many") << qint64(985) << qint64(16) << true;
    QTest::addRow("a list larger than the store") << qint64(0) << limit + 1 << true;
}

void tst_PlotSession::objectsKeepWithinTheLimit()
{
    QFETCH(qint64, points);
    QFETCH(qint64, count);
    QFETCH(bool, startsOver);
    const PlotSession session(limit);
    QCOMPARE(session.objectsStartOver(points, count), startsOver);
}

// Object lists that fill the store before the first result empty the plot, but the first result
// still starts it over and sets the time base.
void tst_PlotSession::objectsDoNotArmTheTimeBase()
{
    PlotSession session(limit);
    QVERIFY(session.objectsStartOver(limit, 1));
    session.restarted(t0);
    QVERIFY(!session.plotStarted());
    QVERIFY(session.takeResult(t0 + 100, 1));
}

QTEST_GUILESS_MAIN(tst_PlotSession)
#include "tst_plotsession.moc"

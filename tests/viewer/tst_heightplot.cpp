// SPDX-License-Identifier: GPL-3.0-or-later
// viewer's height plot without a window: sweeps on the curve, pause and resume, clearing, the
// readout's text and what a record costs to draw.
#include <QDateTime>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

#include <qcustomplot.h>

#include <memory>

#include "plot/plotcontrol.h"
#include "plot/plotwidget.h"
#include "plot/replotthrottle.h"
#include "plot/valuereadout.h"
#include "viewer/heightplot.h"
#include "viewer/sweepstore.h"

namespace {

// A short sweep keeps the rows readable; the window's is 1000 records.
constexpr int points = 10;

// The record number n (from 0) of a stream: a height and a time that tell records apart.
double heightOf(int n)
{
    return 1.5 + n;
}

qint64 timeOf(int n)
{
    return QDateTime(QDate(2024, 5, 6), QTime(13, 14, 15, 16)).toMSecsSinceEpoch() + 1000 * n;
}

struct Fixture
{
    Fixture()
    {
        plot.resize(400, 300);
        plot.show();
        throttle = new ReplotThrottle(&plot, &plot);
        heights = std::make_unique<HeightPlot>(&plot, throttle, store);
        plot.replot();
    }

    // Records from number `from` of the stream on.
    void add(int from, int count)
    {
        for (int n = from; n < from + count; ++n) {
            bool sweepEnded = false;
            const double key = store.add(heightOf(n), timeOf(n), &sweepEnded);
            heights->showHeight(key, float(heightOf(n)), sweepEnded);
        }
    }

    QCPGraph *curve() const { return plot.graph(0); }
    QVector<double> curveKeys() const
    {
        QVector<double> keys;
        for (auto it = curve()->data()->constBegin(); it != curve()->data()->constEnd(); ++it)
            keys << it->key;
        return keys;
    }
    QVector<double> curveValues() const
    {
        QVector<double> values;
        for (auto it = curve()->data()->constBegin(); it != curve()->data()->constEnd(); ++it)
            values << it->value;
        return values;
    }

    PlotWidget plot;
    ReplotThrottle *throttle = nullptr;
    SweepStore store{points};
    std::unique_ptr<HeightPlot> heights;
};

// The keys 0, 1, … and the heights of records first .. first + count - 1.
QVector<double> keysUpTo(int count)
{
    QVector<double> keys;
    for (int k = 0; k < count; ++k)
        keys << k;
    return keys;
}

QVector<double> heightsOf(int first, int count)
{
    QVector<double> values;
    for (int n = first; n < first + count; ++n)
        values << float(heightOf(n));
    return values;
}

} // namespace

class tst_HeightPlot : public QObject
{
    Q_OBJECT

private slots:
    void plotAsSetUp();
    void curveShowsTheSweep_data();
    void curveShowsTheSweep();
    void clearReportsWhatItDropped();
    void readoutText_data();
    void readoutText();
    void recordsRedrawOnlyTheCurve();
};

void tst_HeightPlot::plotAsSetUp()
{
    Fixture f;
    QCPAxis *key = f.heights->axisKey();
    QCPAxis *height = f.plot.axisRect()->axis(QCPAxis::atLeft, 1);
    QCOMPARE(f.plot.graphCount(), 1);
    QCOMPARE(f.curve()->keyAxis(), key);
    QCOMPARE(f.curve()->valueAxis(), height);
    QCOMPARE(f.curve()->layer()->name(), QStringLiteral("curve"));
    QCOMPARE(key->range(), QCPRange(0, points));
    QCOMPARE(f.plot.xAxis->range(), QCPRange(0, points));
    QCOMPARE(height->range(), QCPRange(0, 50));
    QCOMPARE(height->label(), QStringLiteral("Высота, м"));
    QVERIFY(f.heights->plotControls());
    QVERIFY(f.heights->readout());
}

void tst_HeightPlot::curveShowsTheSweep_data()
{
    QTest::addColumn<int>("before");     // records before the pause
    QTest::addColumn<int>("during");     // records while paused
    QTest::addColumn<int>("shownFirst"); // the first record the curve shows at the end
    QTest::addColumn<int>("shown");      // how many it shows
    QTest::addRow("part of a sweep") << 7 << 0 << 0 << 7;
    QTest::addRow("a full sweep") << points << 0 << 0 << points;
    QTest::addRow("the record after a full sweep is alone") << points + 1 << 0 << points << 1;
    QTest::addRow("paused within a sweep") << 4 << 3 << 0 << 7;
    QTest::addRow("paused across the end of a sweep") << 8 << 5 << points << 3;
    QTest::addRow("paused before anything came") << 0 << 2 << 0 << 2;
}

void tst_HeightPlot::curveShowsTheSweep()
{
    QFETCH(int, before);
    QFETCH(int, during);
    QFETCH(int, shownFirst);
    QFETCH(int, shown);
    Fixture f;
    f.add(0, before);
    const QVector<double> frozenKeys = f.curveKeys();
    const QVector<double> frozenValues = f.curveValues();

    if (during > 0) {
        f.heights->plotControls()->setPaused(true);
        f.add(before, during);
        // The curve keeps what it showed; the store goes on.
        QCOMPARE(f.curveKeys(), frozenKeys);
        QCOMPARE(f.curveValues(), frozenValues);
        f.heights->plotControls()->setPaused(false);
    }
    QCOMPARE(f.curveKeys(), keysUpTo(shown));
    QCOMPARE(f.curveValues(), heightsOf(shownFirst, shown));
    QCOMPARE(f.store.plotKeys(), keysUpTo(shown));
}

void tst_HeightPlot::clearReportsWhatItDropped()
{
    Fixture f;
    QSignalSpy lines(f.heights.get(), &HeightPlot::logLine);
    QVERIFY(lines.isValid());
    f.add(0, points + 3);

    f.heights->plotControls()->clearAction()->trigger();
    QCOMPARE(lines.count(), 1);
    QCOMPARE(lines.at(0).at(0).toString(), QStringLiteral("График очищен: удалено точек: %1").arg(points + 3));
    QCOMPARE(f.curve()->dataCount(), 0);
    QVERIFY(f.store.plotKeys().isEmpty());
    QVERIFY(f.store.previousSweep().keys.isEmpty());

    // The next record begins a sweep; a reset empties quietly.
    f.add(20, 2);
    QCOMPARE(f.curveKeys(), keysUpTo(2));
    f.store.clear();
    f.heights->reset();
    QCOMPARE(f.curve()->dataCount(), 0);
    QVERIFY(f.store.plotKeys().isEmpty());
    QCOMPARE(lines.count(), 1);
}

void tst_HeightPlot::readoutText_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("pausedAfter"); // records shown before a pause; -1: never paused
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addRow("the first record") << 3 << -1 << 0 << "Высота: 1.50 м\nЗапись 1, 13:14:15.016";
    QTest::addRow("a later record") << 3 << -1 << 2 << "Высота: 3.50 м\nЗапись 3, 13:14:17.016";
    QTest::addRow("the last of a full sweep")
            << points << -1 << points - 1 << "Высота: 10.50 м\nЗапись 10, 13:14:24.016";
    // A pause that holds an ended sweep: its times are no longer kept, so none is shown.
    QTest::addRow("frozen on an ended sweep") << points + 2 << points << 4 << "Высота: 5.50 м\nЗапись 5";
    QTest::addRow("frozen within the sweep") << 6 << 3 << 1 << "Высота: 2.50 м\nЗапись 2";
}

void tst_HeightPlot::readoutText()
{
    QFETCH(int, records);
    QFETCH(int, pausedAfter);
    QFETCH(int, key);
    QFETCH(QString, text);
    Fixture f;
    if (pausedAfter < 0) {
        f.add(0, records);
    } else {
        f.add(0, pausedAfter);
        f.heights->plotControls()->setPaused(true);
        f.add(pausedAfter, records - pausedAfter);
    }
    f.plot.replot();

    // The point as the readout finds it under the mouse.
    const QPointF at = f.curve()->coordsToPixels(key, float(heightOf(key)));
    ValueReadout::Point point;
    QVERIFY(f.heights->readout()->pointAt(at, &point));
    QCOMPARE(point.graph, f.curve());
    QCOMPARE(point.key, double(key));
    QCOMPARE(f.heights->describePoint(point), text);
}

// Within a sweep a record redraws the strip it adds to the curve's own layer; axes and grid are
// not drawn again. What reaches the screen is the picture a whole replot makes.
void tst_HeightPlot::recordsRedrawOnlyTheCurve()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.plot));
    f.add(0, 1);
    QSignalSpy shown(f.throttle, &ReplotThrottle::shown);
    QSignalSpy replots(&f.plot, &QCustomPlot::afterReplot);
    QVERIFY(shown.isValid() && replots.isValid());
    QVERIFY(shown.wait());
    replots.clear();

    for (int n = 1; n < 6; ++n) {
        f.add(n, 1);
        QVERIFY(shown.wait());
    }
    QCOMPARE(replots.count(), 0);
    const QImage live = f.plot.grab().toImage();
    f.plot.replot();
    QCOMPARE(live, f.plot.grab().toImage());
}

QTEST_MAIN(tst_HeightPlot)
#include "tst_heightplot.moc"

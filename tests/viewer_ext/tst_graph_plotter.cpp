// SPDX-License-Identifier: GPL-3.0-or-later
// The time plot controller on a real QCustomPlot, with an injected clock.
#include <QSignalSpy>
#include <QtTest>
#include <cmath>

#include <qcustomplot.h>

#include "plot/elapsedtimeticker.h"
#include "tests/support/windowprobe.h"
#include "viewer_ext/graph_plotter.h"

namespace {

// Drives a graph_plotter on a shown QCustomPlot and checks the axes, stored points, drawn points,
// selection and redraws that result. Qt Test runs init() and cleanup() around every test and data
// row, so plot and plotter are new each time. The plotter reads its time from the member now, and
// a test moves time by adding milliseconds to it. Points go in by absolute time or by key in
// seconds, and are read back both from the plotter's store and from the QCPGraph. Mouse tests turn
// axis coordinates into pixels, which needs a replot first. The label test compares two tickers
// through classes that make getTickLabel public.
struct TimeLabels : ElapsedTimeTicker
{
    using ElapsedTimeTicker::getTickLabel;
};

// The reference for the label test. It takes a key as seconds since the epoch, so key 0 reads
// 00:00:00 and key 86400 wraps to 00:00:00 again.
struct DateTimeLabels : QCPAxisTickerDateTime
{
    DateTimeLabels()
    {
        // The ticker's default is local time, which would shift every label by the machine's zone
        // offset.
        setDateTimeSpec(Qt::UTC);
        setDateTimeFormat(QStringLiteral("hh:mm:ss"));
    }
    using QCPAxisTickerDateTime::getTickLabel;
};

} // namespace

class tst_GraphPlotter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void setUpState();
    void slidingWindow_data();
    void slidingWindow();
    void frozenWhileTimeAxisSelected();
    void resetKeepsOldPointsUntilTheNextAppend();
    void graphHoldsExactlyTheStoredPoints();
    void visibility();
    void colours();
    void badSlotsAndMissingPlotAreRejected();
    void clickOnGraphBindsItsValueAxis();
    void clickOnObjectsBindsTheAxisTheyAreDrawnOn();
    void clickOnTimeAxisBindsTime();
    void clickOnDefaultAxisOrEmptySpaceUnbinds();
    void redrawsAreMerged();
    void timeLabelsAsTheDateTimeTickerWritesThem_data();
    void timeLabelsAsTheDateTimeTickerWritesThem();

private:
    QPoint pointOnPart(QCPAxis *axis, QCPAxis::SelectablePart part) const;
    void click(const QPoint &pos);

    // Present time in milliseconds. The plotter's clock lambda reads it through this, so a change
    // counts from the plotter's next look at the clock.
    qint64 now = 0;
    QCustomPlot *plot = nullptr;
    graph_plotter *plotter = nullptr;
};

void tst_GraphPlotter::init()
{
    now = 1700000000000;
    plot = new QCustomPlot;
    plot->resize(800, 500);
    plotter = new graph_plotter;
    // Set before SetPlot, so that the time base is the now given above: without any reset, a point
    // at now + 60000 is expected at key 60.0.
    plotter->setClock([this] { return now; });
    plotter->SetPlot(plot);
    plot->show();
    QVERIFY(QTest::qWaitForWindowExposed(plot));
    // Lays out the axes at once, so that tests can read tick vectors and pixel positions without
    // waiting for a redraw.
    plot->replot();
}

void tst_GraphPlotter::cleanup()
{
    // The plotter works on the plot it was given in SetPlot, so it is deleted while that plot
    // still exists.
    delete plotter;
    delete plot;
}

QPoint tst_GraphPlotter::pointOnPart(QCPAxis *axis, QCPAxis::SelectablePart part) const
{
    return WindowProbe::pointOnPart(plot, axis, part);
}

void tst_GraphPlotter::click(const QPoint &pos)
{
    // A negative x ends this helper before a click is sent. QVERIFY returns from click() only: the
    // calling test runs on, already marked as failed.
    QVERIFY(pos.x() >= 0);
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, pos);
}

void tst_GraphPlotter::setUpState()
{
    QCPAxis *time = plotter->timeAxis();
    QCOMPARE(time->range(), QCPRange(0, 20));
    QCOMPARE(plot->xAxis->range(), QCPRange(0, 20));
    QCOMPARE(plot->xAxis2->range(), QCPRange(0, 20));
    QCOMPARE(time->label(), QStringLiteral("Время, чч:мм:сс"));
    QCOMPARE(time->tickLabelRotation(), 30.0);
    // Elapsed time in whole steps: every label names the second its tick stands at.
    QStringList labels = time->tickVectorLabels().toList();
    QCOMPARE(labels,
             (QStringList{"00:00:00", "00:00:02", "00:00:04", "00:00:06", "00:00:08", "00:00:10", "00:00:12",
                          "00:00:14", "00:00:16", "00:00:18", "00:00:20"}));
    // A window across the hour. Ticks stand at multiples of 2 s, so the first one inside
    // 3595..3615 is 3596 = 59 * 60 + 56, and 3600 must roll over to 01:00:00.
    time->setRange(3595, 3615);
    plot->replot();
    labels = time->tickVectorLabels().toList();
    QCOMPARE(labels.first(), QStringLiteral("00:59:56"));
    QVERIFY(labels.contains(QStringLiteral("01:00:00")));
    for (double tick : time->tickVector())
        QCOMPARE(tick, std::floor(tick));
    // One value axis for each of the 20 slots plus the plot's own yAxis. At the bottom stand the
    // plot's own xAxis and the time axis.
    QCOMPARE(plot->axisRect()->axisCount(QCPAxis::atLeft), 21);
    QCOMPARE(plot->axisRect()->axisCount(QCPAxis::atBottom), 2);
    QCOMPARE(plot->graphCount(), 20);
    for (QCPAxis *axis : {plot->xAxis, plot->xAxis2, plot->yAxis, plot->yAxis2}) {
        QVERIFY(axis->visible());
        QVERIFY(!axis->tickLabels());
        QVERIFY(axis->grid()->subGridVisible());
    }
    // Slot 0 alone starts out visible, graph and axis; the other slots are fully set up but
    // hidden.
    for (int i = 0; i < graph_plotter::graphCount; ++i) {
        QCOMPARE(plotter->valueAxis(i)->range(), QCPRange(0, 500));
        QCOMPARE(plotter->graph(i)->keyAxis(), time);
        QCOMPARE(plotter->valueAxis(i)->visible(), i == 0);
        QCOMPARE(plotter->graph(i)->visible(), i == 0);
    }
    QCOMPARE(plotter->valueAxis(0)->label(), QStringLiteral("Высота, см"));
    QCOMPARE(plotter->graph(1)->lineStyle(), QCPGraph::lsNone);
    QCOMPARE(plotter->graph(1)->scatterStyle().shape(), QCPScatterStyle::ssDisc);
    QCOMPARE(plot->interactions(), QCP::iRangeDrag | QCP::iRangeZoom | QCP::iSelectAxes | QCP::iSelectPlottables);
    // Dragging and zooming are enabled as interactions, but no axis is bound to them until the
    // operator clicks one.
    QVERIFY(plot->axisRect()->rangeDragAxes(Qt::Vertical).isEmpty());
    QVERIFY(plot->axisRect()->rangeDragAxes(Qt::Horizontal).isEmpty());
    QVERIFY(plot->axisRect()->rangeZoomAxes(Qt::Vertical).isEmpty());
}

void tst_GraphPlotter::slidingWindow_data()
{
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<double>("lower");
    // The window is 20 s wide and starts at the larger of 0 and elapsed - 20 s: at 20 s it still
    // starts at 0, at 90.5 s it starts at 70.5.
    QTest::addRow("10 s: still 0..20") << qint64(10000) << 0.0;
    QTest::addRow("20 s: still 0..20") << qint64(20000) << 0.0;
    QTest::addRow("25 s: 5..25") << qint64(25000) << 5.0;
    QTest::addRow("90.5 s: 70.5..90.5") << qint64(90500) << 70.5;
}

void tst_GraphPlotter::slidingWindow()
{
    QFETCH(qint64, elapsedMs);
    QFETCH(double, lower);
    // Puts the time base at the current now, so that elapsedMs is the distance from key 0.
    plotter->ResetGraphs();
    now += elapsedMs;
    plotter->GraphsReplot();
    QCOMPARE(plotter->timeAxis()->range(), QCPRange(lower, lower + 20));
    QCOMPARE(plot->xAxis->range(), QCPRange(lower, lower + 20));

    // A window the operator dragged ahead of the present is left alone.
    plotter->timeAxis()->setRange(lower + 100, lower + 130);
    // In the 25 s row the present is now at 26 s while the dragged window is 105..135. Following
    // the present would pull it back to 6..26.
    now += 1000;
    plotter->GraphsReplot();
    QCOMPARE(plotter->timeAxis()->range(), QCPRange(lower + 100, lower + 130));
}

void tst_GraphPlotter::frozenWhileTimeAxisSelected()
{
    QSignalSpy replots(plot, &QCustomPlot::afterReplot);
    // Lets redraws still pending from init() happen first; otherwise they would be counted as
    // redraws of the frozen plot.
    QTest::qWait(40);
    replots.clear();
    plotter->timeAxis()->setSelectedParts(QCPAxis::spAxis | QCPAxis::spTickLabels);
    now += 60000;
    plotter->AddPoint(0, double(now), 100);
    plotter->GraphsReplot();
    QTest::qWait(60);
    QCOMPARE(plotter->timeAxis()->range(), QCPRange(0, 20));
    QCOMPARE(replots.count(), 0);
    // Freezing stops the view and the drawing, not the recording: the point is stored at (now -
    // time base) / 1000 = 60.0.
    QCOMPARE(plotter->keys(0), QVector<double>{60.0});

    plotter->timeAxis()->setSelectedParts(QCPAxis::spNone);
    plotter->GraphsReplot();
    // With the selection gone the next call catches up in one step: the present is 60 s, so the
    // window is 40..60.
    QCOMPARE(plotter->timeAxis()->range(), QCPRange(40, 60));
    QTRY_VERIFY(replots.count() >= 1);
}

void tst_GraphPlotter::resetKeepsOldPointsUntilTheNextAppend()
{
    plotter->AddPoint(0, double(now + 1000), 10);
    plotter->AddPoint(0, double(now + 2000), 20);
    plotter->AddPoint(2, double(now + 2000), 5);
    now += 5000;
    plotter->ResetGraphs();
    // A reset moves the time base and empties the store, but the curves stay on screen: no keys
    // are stored while graph 0 still holds its 2 points.
    QCOMPARE(plotter->timeBase(), now);
    QCOMPARE(plotter->keys(0).size(), 0);
    QCOMPARE(plotter->graph(0)->dataCount(), 2);
    QCOMPARE(plotter->graph(2)->dataCount(), 1);

    // The first append after a reset drops the old curve of that slot only. Its key counts from
    // the new base, 500 ms = 0.5, and slot 2 still shows its old point.
    plotter->AddPoint(0, double(now + 500), 30);
    QCOMPARE(plotter->graph(0)->dataCount(), 1);
    QCOMPARE(plotter->graph(0)->data()->at(0)->key, 0.5);
    QCOMPARE(plotter->graph(2)->dataCount(), 1);

    // ClearGraph works the same way for one slot: the store is empty at once, the drawn point goes
    // when the next one arrives.
    plotter->ClearGraph(0);
    QCOMPARE(plotter->keys(0).size(), 0);
    QCOMPARE(plotter->graph(0)->dataCount(), 1);
    plotter->AddPointAtKey(0, 7, 70);
    QCOMPARE(plotter->graph(0)->dataCount(), 1);
    QCOMPARE(plotter->graph(0)->data()->at(0)->value, 70.0);
}

void tst_GraphPlotter::graphHoldsExactlyTheStoredPoints()
{
    // Keys in any order, repeated keys, and keys that cannot be placed on the time axis.
    const QVector<double> keys{1, 3, 2, 2, 5, -1, 4, 4, 4, qInf(), qQNaN(), 6};
    for (int i = 0; i < keys.size(); ++i)
        plotter->AddPointAtKey(3, keys[i], 100 + i);
    // The store keeps all 12 points in the order they came, including the infinite and the NaN
    // key.
    QCOMPARE(plotter->keys(3).size(), keys.size());
    for (int i = 0; i < keys.size(); ++i) {
        const double key = plotter->keys(3).at(i);
        // NaN compares unequal even to itself, so it needs its own test.
        QVERIFY(qIsNaN(keys[i]) ? qIsNaN(key) : key == keys[i]);
        QCOMPARE(plotter->values(3).at(i), 100.0 + i);
    }

    // What the graph should hold: the 10 points with a finite key. The infinite and the NaN key
    // are stored but not drawn.
    QList<QPair<double, double>> stored;
    for (int i = 0; i < keys.size(); ++i)
        if (qIsFinite(keys[i]))
            stored.append({keys[i], 100.0 + i});
    QList<QPair<double, double>> drawn;
    for (auto it = plotter->graph(3)->data()->constBegin(); it != plotter->graph(3)->data()->constEnd(); ++it)
        drawn.append({it->key, it->value});
    // The graph keeps its data sorted by key, the store does not. Sorting both by key and then
    // value makes the comparison independent of order, also among repeated keys.
    std::sort(stored.begin(), stored.end());
    std::sort(drawn.begin(), drawn.end());
    QCOMPARE(drawn, stored);
    plot->replot(); // must not trip over the odd points
}

void tst_GraphPlotter::visibility()
{
    // SetVisibleGraphOnly shows the curve without its value axis; SetVisibleGraph switches curve
    // and axis together.
    plotter->SetVisibleGraphOnly(1, true);
    QVERIFY(plotter->graph(1)->visible());
    QVERIFY(!plotter->valueAxis(1)->visible());
    plotter->SetVisibleGraph(1, true);
    QVERIFY(plotter->valueAxis(1)->visible());
    plotter->SetVisibleGraph(1, false);
    QVERIFY(!plotter->graph(1)->visible());
    QVERIFY(!plotter->valueAxis(1)->visible());
    plotter->SetVisibleGraph(0, false);
    QVERIFY(!plotter->valueAxis(0)->visible());
}

void tst_GraphPlotter::colours()
{
    QCOMPARE(plotter->GraphColor(0), QColor(0, 0, 0));
    QCOMPARE(plotter->GraphColor(1), QColor(0, 0, 255));
    QCOMPARE(plotter->GraphColor(15), QColor(153, 149, 140));
    QCOMPARE(plotter->GraphColor(19), QColor(120, 110, 110));
    QCOMPARE(plotter->graph(4)->pen().color(), QColor(0, 128, 0));

    // One call recolours the slot's tick labels, axis line and curve; both pens are 1 wide.
    plotter->SetGraphColor(4, QColor(1, 2, 3));
    QCOMPARE(plotter->GraphColor(4), QColor(1, 2, 3));
    QCOMPARE(plotter->valueAxis(4)->tickLabelColor(), QColor(1, 2, 3));
    QCOMPARE(plotter->valueAxis(4)->basePen(), QPen(QColor(1, 2, 3), 1));
    QCOMPARE(plotter->graph(4)->pen(), QPen(QColor(1, 2, 3), 1));
}

void tst_GraphPlotter::badSlotsAndMissingPlotAreRejected()
{
    const QRegularExpression outside(QStringLiteral("outside 0\\.\\.19"));
    for (int slot : {-1, 20, 1 << 30}) {
        // Each ignoreMessage takes up one warning and fails the test if none comes, so it stands
        // before every single call.
        QTest::ignoreMessage(QtWarningMsg, outside);
        plotter->AddPointAtKey(slot, 1, 1);
    }
    QTest::ignoreMessage(QtWarningMsg, outside);
    plotter->SetVisibleGraph(20, true);
    QTest::ignoreMessage(QtWarningMsg, outside);
    plotter->SetGraphColor(-3, Qt::red);
    for (int i = 0; i < graph_plotter::graphCount; ++i)
        QCOMPARE(plotter->keys(i).size(), 0);

    // A plotter without a plot must warn and do nothing in each of these calls, and the point must
    // not be stored either.
    graph_plotter unset;
    const QRegularExpression beforeSetPlot(QStringLiteral("before SetPlot"));
    QTest::ignoreMessage(QtWarningMsg, beforeSetPlot);
    unset.AddPoint(0, 1, 1);
    QTest::ignoreMessage(QtWarningMsg, beforeSetPlot);
    unset.GraphsReplot();
    QTest::ignoreMessage(QtWarningMsg, beforeSetPlot);
    unset.ResetGraphs();
    QTest::ignoreMessage(QtWarningMsg, beforeSetPlot);
    unset.SetVisibleGraphOnly(1, true);
    QCOMPARE(unset.keys(0).size(), 0);
}

void tst_GraphPlotter::clickOnGraphBindsItsValueAxis()
{
    plotter->AddPointAtKey(0, 0, 250);
    plotter->AddPointAtKey(0, 20, 250);
    plot->replot();
    QCPAxis *axis0 = plotter->valueAxis(0);
    // The two points make a flat line at 250 from key 0 to 20. Key 10 lies between them, so the
    // click hits the line and not a point.
    const QPoint onLine(int(plotter->timeAxis()->coordToPixel(10)), int(axis0->coordToPixel(250)));
    click(onLine);

    QVERIFY(plotter->graph(0)->selected());
    QCOMPARE(axis0->selectedParts(), QCPAxis::spAxis | QCPAxis::spTickLabels);
    QCOMPARE(plot->axisRect()->rangeDragAxes(Qt::Vertical), QList<QCPAxis *>{axis0});
    QVERIFY(plot->axisRect()->rangeDragAxes(Qt::Horizontal).isEmpty());
    QCOMPARE(plot->axisRect()->rangeDrag(), Qt::Vertical);
    QCOMPARE(plot->axisRect()->rangeZoomAxes(Qt::Vertical), QList<QCPAxis *>{axis0});
    QCOMPARE(plot->axisRect()->rangeZoom(), Qt::Vertical);
    QCOMPARE(plot->axisRect()->rangeZoomFactor(Qt::Vertical), 2.0);

    // A vertical drag moves value axis 0 only, and the grid follows it.
    const QCPRange before = axis0->range();
    // The press is 40 px below the line and the drag goes 60 px further down. Dragging down brings
    // higher values into view, so the lower bound must grow.
    QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, onLine + QPoint(0, 40));
    const QPoint movedTo = onLine + QPoint(0, 100);
    // The event names the left button as held down, which is what makes the move part of a drag.
    QMouseEvent move(QEvent::MouseMove, movedTo, plot->mapToGlobal(movedTo), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(plot, &move);
    QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, onLine + QPoint(0, 100));
    QVERIFY(axis0->range().lower > before.lower);
    QCOMPARE(plot->yAxis->range(), axis0->range());
    QCOMPARE(plotter->valueAxis(2)->range(), QCPRange(0, 500));
    QCOMPARE(plotter->timeAxis()->range(), QCPRange(0, 20));
}

void tst_GraphPlotter::clickOnObjectsBindsTheAxisTheyAreDrawnOn()
{
    plotter->SetVisibleGraphOnly(1, true);
    plotter->AddPointAtKey(1, 10, 300);
    plot->replot();
    // Graph 1 is drawn against value axis 0, not against its own axis, so the pixel comes from
    // axis 0 and the click must bind axis 0.
    click(QPoint(int(plotter->timeAxis()->coordToPixel(10)), int(plotter->valueAxis(0)->coordToPixel(300))));
    QVERIFY(plotter->graph(1)->selected());
    QCOMPARE(plot->axisRect()->rangeDragAxes(Qt::Vertical), QList<QCPAxis *>{plotter->valueAxis(0)});
}

void tst_GraphPlotter::clickOnTimeAxisBindsTime()
{
    click(pointOnPart(plotter->timeAxis(), QCPAxis::spTickLabels));
    QCOMPARE(plotter->timeAxis()->selectedParts(), QCPAxis::spAxis | QCPAxis::spTickLabels);
    QCOMPARE(plot->axisRect()->rangeDragAxes(Qt::Horizontal), QList<QCPAxis *>{plotter->timeAxis()});
    QVERIFY(plot->axisRect()->rangeDragAxes(Qt::Vertical).isEmpty());
    QCOMPARE(plot->axisRect()->rangeDrag(), Qt::Horizontal);
    QCOMPARE(plot->axisRect()->rangeZoom(), Qt::Horizontal);

    // Frozen now: the present moves on, the view does not.
    now += 60000;
    plotter->GraphsReplot();
    QCOMPARE(plotter->timeAxis()->range(), QCPRange(0, 20));
}

void tst_GraphPlotter::clickOnDefaultAxisOrEmptySpaceUnbinds()
{
    QCPAxis *axis0 = plotter->valueAxis(0);
    // Binds axis 0 first, so that the click on the default axis below has something to undo.
    click(pointOnPart(axis0, QCPAxis::spTickLabels));
    QCOMPARE(plot->axisRect()->rangeDragAxes(Qt::Vertical), QList<QCPAxis *>{axis0});

    click(pointOnPart(plot->yAxis2, QCPAxis::spAxis));
    QCOMPARE(plot->yAxis2->selectedParts(), QCPAxis::spNone);
    QVERIFY(plot->axisRect()->rangeDragAxes(Qt::Vertical).isEmpty());
    QVERIFY(plot->axisRect()->rangeZoomAxes(Qt::Vertical).isEmpty());

    // A click on the axis label selects the label alone and binds nothing, unlike one on the tick
    // labels.
    click(pointOnPart(axis0, QCPAxis::spAxisLabel));
    QCOMPARE(axis0->selectedParts(), QCPAxis::spAxisLabel);
    QVERIFY(plot->axisRect()->rangeDragAxes(Qt::Vertical).isEmpty());

    // No points are stored, so the centre is empty and the click clears the selection.
    click(plot->axisRect()->rect().center());
    QCOMPARE(axis0->selectedParts(), QCPAxis::spNone);
    QVERIFY(plot->axisRect()->rangeDragAxes(Qt::Vertical).isEmpty());
}

void tst_GraphPlotter::redrawsAreMerged()
{
    QSignalSpy replots(plot, &QCustomPlot::afterReplot);
    QTest::qWait(40);
    replots.clear();
    // 200 requests without a return to the event loop, standing for 1 s of data at 5 ms steps. At
    // most one may be drawn straight away; the rest share a later redraw.
    for (int i = 0; i < 200; ++i) {
        now += 5;
        plotter->AddPoint(0, double(now), i);
        plotter->GraphsReplot();
    }
    QVERIFY(replots.count() <= 1);
    // The last request is drawn within about one display refresh.
    QTRY_COMPARE_WITH_TIMEOUT(replots.count() >= 1 && replots.count() <= 2, true, 200);
    QTest::qWait(50);
    QVERIFY(replots.count() <= 2);
}

void tst_GraphPlotter::timeLabelsAsTheDateTimeTickerWritesThem_data()
{
    QTest::addColumn<double>("seconds");
    // The rows cover fractions next to a whole second, the hour and day limits and times before
    // zero. 90061 is a day plus 3661 s and reads 01:01:01; -1 counts back from midnight and reads
    // 23:59:59.
    for (double t : {0.0, 0.0004, 0.999, 1.0, 59.9999, 61.0, 3599.0, 3600.0, 86399.5, 86400.0, 90061.0, 1e9 + 0.5,
                     -0.0004, -0.001, -1.0, -59.5, -3601.5, -86400.0, -90061.25})
        QTest::addRow("%g s", t) << t;
}

void tst_GraphPlotter::timeLabelsAsTheDateTimeTickerWritesThem()
{
    QFETCH(double, seconds);
    TimeLabels own;
    DateTimeLabels reference;
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::Russian)})
        QCOMPARE(own.getTickLabel(seconds, locale, QLatin1Char('g'), 0),
                 reference.getTickLabel(seconds, locale, QLatin1Char('g'), 0));
}

QTEST_MAIN(tst_GraphPlotter)
#include "tst_graph_plotter.moc"

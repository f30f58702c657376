// SPDX-License-Identifier: GPL-3.0-or-later
// viewer_ext's plot controls through the real window: pause, fit, reset view, the readout, follow and clear.
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

#include <qcustomplot.h>

#include "extplotfixture.h"
#include "graph_plotter.h"
#include "mainwindow.h"
#include "plotcontrol.h"
#include "replotthrottle.h"
#include "valuereadout.h"
#include "windowprobe.h"

class tst_PlotControlExt : public QObject, private ExtPlotFixture
{
    Q_OBJECT

private slots:
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }
    void pauseKeepsStoringWhileTheViewStands();
    void timeAxisClickIsTheSamePause();
    void resetDuringPauseKeepsTheFrozenView();
    void fitAndResetView();
    void readoutShowsValueAndTime_data();
    void readoutShowsValueAndTime();
    void followFitsEveryShownAxis();
    void clearLeavesTheGraphFiles();
};

void tst_PlotControlExt::pauseKeepsStoringWhileTheViewStands()
{
    connectLine();
    for (int i = 0; i < 3; ++i) {
        result(100 + i);
        now += 10000;
    }
    QTRY_COMPARE(plotter->TimeAxis()->range(), QCPRange(0, 20));
    QCOMPARE(plotter->Keys(0).size(), 3);

    key(Qt::Key_Space);
    QVERIFY(control->isPaused());
    QVERIFY(control->pauseAction()->isChecked());
    QVERIFY(control->pausedMark()->visible());
    QSignalSpy replots(plot, &QCustomPlot::afterReplot);
    QTRY_COMPARE(replots.count(), 1); // the mark
    replots.clear();

    for (int i = 0; i < 5; ++i) {
        now += 10000;
        result(200 + i);
    }
    QTest::qWait(2 * ReplotThrottle::frameMs);
    QCOMPARE(plotter->Keys(0).size(), 8);
    QCOMPARE(plotter->TimeAxis()->range(), QCPRange(0, 20));
    QCOMPARE(replots.count(), 0);

    key(Qt::Key_Space);
    QVERIFY(!control->isPaused());
    QVERIFY(!control->pausedMark()->visible());
    QCOMPARE(plotter->TimeAxis()->range(), QCPRange(60, 80));
    QCOMPARE(plotter->Graph(0)->dataCount(), 8);
    QTRY_VERIFY(replots.count() >= 1);
    now += 5000;
    result(300);
    QCOMPARE(plotter->TimeAxis()->range(), QCPRange(65, 85));
}

void tst_PlotControlExt::timeAxisClickIsTheSamePause()
{
    plotter->ResetGraphs(); // the time base from the test's clock
    plot->replot();
    auto click = [this](const QPoint &pos) {
        QVERIFY(pos.x() >= 0);
        QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, pos);
    };
    const QPoint onTime = WindowProbe::pointOnPart(plot, plotter->TimeAxis(), QCPAxis::spTickLabels);
    const QPoint empty = plot->axisRect()->rect().center();

    // Held by the axis, let go with the axis.
    click(onTime);
    QVERIFY(control->isPaused());
    QVERIFY(control->pausedMark()->visible());
    now += 60000;
    plotter->GraphsReplot();
    QCOMPARE(plotter->TimeAxis()->range(), QCPRange(0, 20));
    click(empty);
    QVERIFY(!control->isPaused());
    QCOMPARE(plotter->TimeAxis()->range(), QCPRange(40, 60));

    // Held by the axis, let go with the key: the axis is no longer held either.
    click(onTime);
    QVERIFY(control->isPaused());
    key(Qt::Key_Space);
    QVERIFY(!control->isPaused());
    QCOMPARE(plotter->TimeAxis()->selectedParts(), QCPAxis::spNone);
    QVERIFY(plot->axisRect()->rangeDragAxes(Qt::Horizontal).isEmpty());
    now += 10000;
    plotter->GraphsReplot();
    QCOMPARE(plotter->TimeAxis()->range(), QCPRange(50, 70));

    // Paused by the key, the pause outlasts a click on the axis and away from it.
    key(Qt::Key_Space);
    click(onTime);
    click(empty);
    QVERIFY(control->isPaused());
}

void tst_PlotControlExt::resetDuringPauseKeepsTheFrozenView()
{
    connectLine();
    result(100);
    now += 590000;
    result(110);
    QTRY_COMPARE(plotter->TimeAxis()->range(), QCPRange(570, 590));

    control->setPaused(true);
    now += 20000;
    result(120); // more than ten minutes after the start: the store begins again
    QCOMPARE(plotter->Keys(0), QVector<double>{0.0});
    QCOMPARE(plotter->TimeAxis()->range(), QCPRange(570, 590));
    QCOMPARE(plotter->Graph(0)->dataCount(), 2);

    // Reset view while paused returns to the frozen window, not to a window of the new start.
    plotter->TimeAxis()->setRange(100, 200);
    key(Qt::Key_R);
    QCOMPARE(plotter->TimeAxis()->range(), QCPRange(570, 590));

    control->setPaused(false);
    QCOMPARE(plotter->Graph(0)->dataCount(), 1);
    QCOMPARE(plotter->Graph(0)->data()->begin()->value, 120.0);
    QCOMPARE(plotter->TimeAxis()->range(), QCPRange(0, 20));
}

void tst_PlotControlExt::fitAndResetView()
{
    QCPAxis *axis0 = plotter->ValueAxis(0);
    plotter->AddPointAtKey(0, 5, 900);
    plotter->AddPointAtKey(0, 10, 1100);
    plotter->AddPointAtKey(0, 30, 5000); // outside the time window: not fitted
    plotter->SetVisibleGraphOnly(1, true);
    plotter->AddPointAtKey(1, 12, 700);

    key(Qt::Key_F);
    QVERIFY(axis0->range().contains(700));
    QVERIFY(axis0->range().contains(1100));
    QVERIFY(!axis0->range().contains(5000));
    QVERIFY(axis0->range().lower > 600);
    QCOMPARE(plot->yAxis->range(), axis0->range());
    QCOMPARE(plotter->ValueAxis(2)->range(), QCPRange(0, 500)); // its graph is hidden

    key(Qt::Key_R);
    QCOMPARE(axis0->range(), QCPRange(0, 500));
    QCOMPARE(plot->yAxis->range(), QCPRange(0, 500));

    // A double click fits too, and the time window of Reset is the live one.
    plotter->ResetGraphs();
    plotter->AddPoint(0, double(now + 1000), 2000);
    now += 30000;
    plotter->TimeAxis()->setRange(0, 20);
    QTest::mouseDClick(plot, Qt::LeftButton, Qt::NoModifier, plot->axisRect()->rect().center());
    QVERIFY(axis0->range().contains(2000));
    plotter->TimeAxis()->setRange(-100, -50);
    key(Qt::Key_R);
    QCOMPARE(plotter->TimeAxis()->range(), QCPRange(10, 30));
    QCOMPARE(axis0->range(), QCPRange(0, 500));
}

void tst_PlotControlExt::readoutShowsValueAndTime_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("name");
    QTest::addRow("the result's height") << 0 << QStringLiteral("Высота, см");
    QTest::addRow("an object's distance") << 1 << QStringLiteral("Объект, см");
}

void tst_PlotControlExt::readoutShowsValueAndTime()
{
    QFETCH(int, slot);
    QFETCH(QString, name);
    plotter->SetVisibleGraphOnly(slot, true);
    plotter->AddPointAtKey(slot, 4, 100);
    plotter->AddPointAtKey(slot, 12.25, 375.5);
    plotter->AddPointAtKey(slot, 16, 100);
    plotter->GraphsReplot();
    const QPointF at = plotter->Graph(slot)->coordsToPixels(12.25, 375.5);
    QMouseEvent move(QEvent::MouseMove, at + QPointF(3, -2), plot->mapToGlobal((at + QPointF(3, -2)).toPoint()),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(plot, &move);
    const QString time =
            QDateTime::fromMSecsSinceEpoch(plotter->TimeBase() + 12250).toString(QStringLiteral("HH:mm:ss.zzz"));
    QCOMPARE(window->graphPlotter()->Readout()->text(), QStringLiteral("%1: 375.5\nВремя: %2").arg(name, time));
    QTRY_VERIFY(QToolTip::isVisible());
}

void tst_PlotControlExt::followFitsEveryShownAxis()
{
    QCPAxis *axis0 = plotter->ValueAxis(0);
    QCPAxis *axis2 = plotter->ValueAxis(2);
    plotter->SetVisibleGraph(2, true);
    plotter->AddPointAtKey(0, 5, 2000);
    plotter->AddPointAtKey(2, 5, -40);
    plotter->GraphsReplot();
    QTest::qWait(3 * ReplotThrottle::frameMs);
    QCOMPARE(axis0->range(), QCPRange(0, 500));

    control->followAction()->trigger();
    QTRY_VERIFY(axis0->range().contains(2000));
    QVERIFY(axis2->range().contains(-40));
    // The grid follows the first graph's axis, as after a fit.
    QCOMPARE(plot->yAxis->range(), axis0->range());
    plotter->AddPointAtKey(0, 6, 2600);
    plotter->GraphsReplot();
    QTRY_VERIFY(axis0->range().contains(2600));
    QCOMPARE(plot->yAxis->range(), axis0->range());
    QCOMPARE(plotter->ValueAxis(3)->range(), QCPRange(0, 500)); // its graph is hidden
}

void tst_PlotControlExt::clearLeavesTheGraphFiles()
{
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    plotter->SetVisibleGraphOnly(1, true);
    plotter->AddPointAtKey(0, 5, 250);
    plotter->AddPointAtKey(0, 6, 260);
    plotter->AddPointAtKey(1, 6, 300);
    window->SaveGraphs();
    const QStringList files = plotter->LastSaveFiles();
    QVERIFY(plotter->LastSaveOk());
    QList<QByteArray> saved;
    for (const QString &name : files) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        saved << file.readAll();
    }

    control->clearAction()->trigger();
    QCOMPARE(plotter->PointCount(), qint64(0));
    QCOMPARE(plotter->Graph(0)->dataCount(), 0);
    QCOMPARE(plotter->Graph(1)->dataCount(), 0);
    QTRY_COMPARE(logLines().last(), QStringLiteral("График очищен: удалено точек: 3"));
    for (int i = 0; i < files.size(); ++i) {
        QFile file(files.at(i));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), saved.at(i));
    }
    // The next point is plotted as usual.
    plotter->AddPointAtKey(0, 7, 270);
    QCOMPARE(plotter->Graph(0)->dataCount(), 1);
    QVERIFY(QDir::setCurrent(before));
}

QTEST_MAIN(tst_PlotControlExt)
#include "tst_plotcontrol_ext.moc"

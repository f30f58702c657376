// SPDX-License-Identifier: GPL-3.0-or-later
// PlotWidget draws the pictures QCustomPlot draws: the opaque bottom buffer, and a layer drawn
// again strip by strip, end in the same pixels as a plain plot redrawn whole.
#include <QtTest>

#include <cmath>
#include <limits>

#include <qcustomplot.h>

#include "plot/partialgraph.h"
#include "plot/plotlayer.h"
#include "plot/plotwidget.h"

namespace {

const QSize plotSize(420, 260);

// Axes, grid and labels as the windows have them, so that text and dotted lines are compared too.
void setUpAxes(QCustomPlot *plot)
{
    plot->resize(plotSize);
    plot->xAxis->setRange(0, 100);
    plot->yAxis->setRange(-5, 5);
    plot->xAxis->setLabel(QStringLiteral("Точка"));
    plot->yAxis->setLabel(QStringLiteral("Высота, м"));
    plot->xAxis->grid()->setSubGridVisible(true);
    plot->yAxis->grid()->setPen(QPen(QColor(Qt::gray)));
    plot->setPlottingHint(QCP::phFastPolylines, true);
}

// What reaches the screen: the widget painted into an image of the screen's format and scale.
QImage picture(QWidget *widget)
{
    const qreal scale = widget->devicePixelRatioF();
    QImage image(widget->size() * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::black);
    widget->render(&image);
    return image;
}

// Against QCustomPlot's own widget. At a screen scale other than 1 its buffers are transparent and
// blended onto the widget, ours opaque: a smoothed edge may round one step apart in a few pixels.
void compareWithPlain(const QImage &own, const QImage &plain)
{
    if (own.devicePixelRatio() == 1.0) {
        QCOMPARE(own, plain);
        return;
    }
    QCOMPARE(own.size(), plain.size());
    int apart = 0;
    for (int y = 0; y < own.height(); ++y) {
        for (int x = 0; x < own.width(); ++x) {
            const QRgb a = own.pixel(x, y);
            const QRgb b = plain.pixel(x, y);
            if (a == b)
                continue;
            ++apart;
            QVERIFY2(qAbs(qRed(a) - qRed(b)) <= 1 && qAbs(qGreen(a) - qGreen(b)) <= 1 && qAbs(qBlue(a) - qBlue(b)) <= 1,
                     qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }
    }
    QVERIFY2(apart <= 20, qPrintable(QString::number(apart)));
}

double valueAt(int key)
{
    // Jumps across most of the height now and then, so that segments cross the strips' edges.
    return key % 17 == 0 ? 4.5 : 3.0 * std::sin(key * 0.7);
}

} // namespace

class tst_PlotWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameAsPlainPlot();
    void stripsAddUpToTheWhole_data();
    void stripsAddUpToTheWhole();
    void otherLayersAreNotDrawnInPart();
    void emptiedAreaShowsAsOnPlainPlot();
    void unbufferedShowsWhatAReplotShows();
};

void tst_PlotWidget::initTestCase()
{
    // The test main fixes images at 96 dpi, whatever the screen's; in the programs, images and
    // widgets share the screen's, so texts drawn into a buffer and straight onto the widget match.
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, false);
}

void tst_PlotWidget::sameAsPlainPlot()
{
    QCustomPlot plain;
    PlotWidget own;
    for (QCustomPlot *plot : {&plain, static_cast<QCustomPlot *>(&own)}) {
        setUpAxes(plot);
        QCPGraph *graph = plot->addGraph();
        graph->setPen(QPen(Qt::blue, 1.5));
        for (int key = 0; key <= 100; ++key)
            graph->addData(key, valueAt(key));
        plot->replot();
    }
    // The widget is covered by its bottom buffer, so nothing beneath it is painted.
    QVERIFY(own.testAttribute(Qt::WA_OpaquePaintEvent));
    compareWithPlain(picture(&own), picture(&plain));

    // A background that is not one colour is painted as QCustomPlot paints it.
    QLinearGradient gradient(0, 0, plotSize.width(), 0);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, QColor(200, 220, 255));
    own.setBackground(QBrush(gradient));
    own.replot();
    QVERIFY(!own.testAttribute(Qt::WA_OpaquePaintEvent));
    plain.setBackground(QBrush(gradient));
    plain.replot();
    QCOMPARE(picture(&own), picture(&plain));
}

void tst_PlotWidget::stripsAddUpToTheWhole_data()
{
    QTest::addColumn<double>("penWidth");
    QTest::addColumn<bool>("antialiased");
    QTest::addColumn<bool>("gaps");
    QTest::addRow("1.5 px, smoothed") << 1.5 << true << false;
    QTest::addRow("1 px, not smoothed") << 1.0 << false << false;
    QTest::addRow("3 px, smoothed, with gaps") << 3.0 << true << true;
}

void tst_PlotWidget::stripsAddUpToTheWhole()
{
    QFETCH(double, penWidth);
    QFETCH(bool, antialiased);
    QFETCH(bool, gaps);

    PlotWidget plot;
    setUpAxes(&plot);
    PlotLayer *layer = plot.addPartLayer(QStringLiteral("curve"), plot.layer(QStringLiteral("main")));
    QVERIFY(layer);
    QCOMPARE(layer->mode(), QCPLayer::lmBuffered);
    auto *graph = new PartialGraph(plot.xAxis, plot.yAxis);
    QVERIFY(graph->setLayer(layer));
    graph->setPen(QPen(Qt::black, penWidth));
    graph->setAntialiased(antialiased);
    plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plot));
    plot.replot();

    // Points arrive a few at a time, and each time only the strip they touch is drawn again.
    const QRect inside = plot.axisRect()->rect();
    int key = 0;
    while (key <= 100) {
        const int first = key;
        for (int n = 0; n < 3 && key <= 100; ++n, ++key) {
            const bool gap = gaps && key % 11 == 5;
            graph->addData(key, gap ? std::numeric_limits<double>::quiet_NaN() : valueAt(key));
        }
        const int left = int(std::floor(plot.xAxis->coordToPixel(qMax(0, first - 1)))) - 3;
        const int right = int(std::ceil(plot.xAxis->coordToPixel(key - 1))) + 3;
        QVERIFY(plot.redrawLayerArea(layer, QRect(QPoint(left, inside.top() - 3), QPoint(right, inside.bottom() + 3))));
    }
    const QImage inStrips = picture(&plot);

    plot.replot();
    const QImage whole = picture(&plot);
    QCOMPARE(inStrips, whole);
    // And the strips did draw the line: the picture is not the empty plot.
    graph->setVisible(false);
    plot.replot();
    QVERIFY(picture(&plot) != whole);
}

void tst_PlotWidget::otherLayersAreNotDrawnInPart()
{
    PlotWidget plot;
    setUpAxes(&plot);
    plot.layer(QStringLiteral("main"))->setMode(QCPLayer::lmBuffered);
    plot.replot();
    // An ordinary layer, and the bottom one that holds the grid as well, can only be drawn whole.
    QVERIFY(!plot.redrawLayerArea(plot.layer(QStringLiteral("main")), QRect(10, 10, 20, 20)));
    QVERIFY(!plot.redrawLayerArea(plot.layer(QStringLiteral("grid")), QRect(10, 10, 20, 20)));
    QVERIFY(!plot.redrawLayerArea(nullptr, QRect(10, 10, 20, 20)));
    // A name already taken makes no second layer.
    QVERIFY(!plot.addPartLayer(QStringLiteral("main"), plot.layer(QStringLiteral("grid"))));
}

void tst_PlotWidget::emptiedAreaShowsAsOnPlainPlot()
{
    // Only the tiles of a buffer that hold something are put on the screen. A part drawn again
    // empties some tiles, fills others and leaves tiles half in it: the screen must still show
    // what a plain plot with the same layers shows.
    QCustomPlot plain;
    PlotWidget own;
    setUpAxes(&plain);
    setUpAxes(&own);
    QCPLayer *plainLayer = plain.layer(QStringLiteral("main"));
    plain.addLayer(QStringLiteral("curve"), plainLayer);
    plain.layer(QStringLiteral("curve"))->setMode(QCPLayer::lmBuffered);
    PlotLayer *ownLayer = own.addPartLayer(QStringLiteral("curve"), own.layer(QStringLiteral("main")));
    QVERIFY(ownLayer);
    auto *plainGraph = new QCPGraph(plain.xAxis, plain.yAxis);
    auto *ownGraph = new PartialGraph(own.xAxis, own.yAxis);
    QVERIFY(plainGraph->setLayer(QStringLiteral("curve")));
    QVERIFY(ownGraph->setLayer(ownLayer));
    for (QCPGraph *graph : {plainGraph, static_cast<QCPGraph *>(ownGraph)}) {
        graph->setPen(QPen(Qt::darkGreen, 1.5));
        for (int key = 0; key <= 100; ++key)
            graph->addData(key, valueAt(key));
    }
    own.show();
    QVERIFY(QTest::qWaitForWindowExposed(&own));
    own.replot();
    plain.replot();
    QCOMPARE(picture(&own), picture(&plain));

    const QRect inside = own.axisRect()->rect();
    const struct
    {
        int from, to;
        double value;
    } changes[] = {
            {30, 60, std::numeric_limits<double>::quiet_NaN()}, // a gap: tiles with the old line go empty
            {40, 45, -4.5},                                     // a line again, in part of the gap
            {0, 100, 0.0},                                      // one flat line across
    };
    for (const auto &change : changes) {
        for (QCPGraph *graph : {plainGraph, static_cast<QCPGraph *>(ownGraph)}) {
            graph->data()->remove(change.from, change.to + 0.5);
            for (int key = change.from; key <= change.to; ++key)
                graph->addData(key, change.value);
        }
        const int left = int(std::floor(own.xAxis->coordToPixel(qMax(0, change.from - 1)))) - 3;
        const int right = int(std::ceil(own.xAxis->coordToPixel(qMin(100, change.to + 1)))) + 3;
        QVERIFY(own.redrawLayerArea(ownLayer,
                                    QRect(QPoint(left, inside.top() - 3), QPoint(right, inside.bottom() + 3))));
        plain.replot();
        QCOMPARE(picture(&own), picture(&plain));
    }
}

void tst_PlotWidget::unbufferedShowsWhatAReplotShows()
{
    // Against the buffered widget, whose pictures are QCustomPlot's (above): both paint onto an
    // opaque background, so their smoothed edges round alike.
    PlotWidget buffered;
    PlotWidget own;
    own.setUnbuffered(true);
    for (QCustomPlot *plot : {static_cast<QCustomPlot *>(&buffered), static_cast<QCustomPlot *>(&own)}) {
        setUpAxes(plot);
        QCPGraph *graph = plot->addGraph();
        graph->setPen(QPen(Qt::blue, 1.5));
        for (int key = 0; key <= 150; ++key)
            graph->addData(key, valueAt(key));
    }
    buffered.replot();
    QSignalSpy replots(&own, &QCustomPlot::afterReplot);
    own.refresh();
    QCOMPARE(replots.count(), 1);
    QCOMPARE(picture(&own), picture(&buffered));

    // A change shown by the paint alone: the time window moves on, the ticks with it.
    buffered.xAxis->setRange(37.5, 137.5);
    own.xAxis->setRange(37.5, 137.5);
    buffered.replot();
    own.refresh();
    QCOMPARE(picture(&own), picture(&buffered));

    // A replot of QCustomPlot's own, as a drag or a zoom makes, is shown the same way.
    buffered.yAxis->setRange(-2, 2);
    own.yAxis->setRange(-2, 2);
    buffered.replot();
    own.replot();
    QCOMPARE(picture(&own), picture(&buffered));
    // And the picture is not an old one: the same plot before the zoom looks different.
    own.yAxis->setRange(-5, 5);
    QVERIFY(picture(&own) != picture(&buffered));
}

QTEST_MAIN(tst_PlotWidget)
#include "tst_plotwidget.moc"

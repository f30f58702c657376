// SPDX-License-Identifier: GPL-3.0-or-later
// Stamped dots look like the dots QCPGraph paints: a disc at every point and nothing elsewhere.
#include <QtTest>

#include <cmath>

#include <qcustomplot.h>

#include "plot/dotgraph.h"

class tst_DotGraph : public QObject
{
    Q_OBJECT

private slots:
    void dotsWhereThePointsAre_data();
    void dotsWhereThePointsAre();
    void crowdedPointsLookAsPainted_data();
    void crowdedPointsLookAsPainted();
};

void tst_DotGraph::dotsWhereThePointsAre_data()
{
    QTest::addColumn<bool>("stamped");
    QTest::addRow("painted by QCPGraph") << false;
    QTest::addRow("stamped by DotGraph") << true;
}

void tst_DotGraph::dotsWhereThePointsAre()
{
    QFETCH(bool, stamped);
    QCustomPlot plot;
    plot.resize(300, 200);
    plot.xAxis->setRange(0, 10);
    plot.yAxis->setRange(0, 10);
    QCPGraph *graph = stamped ? new DotGraph(plot.xAxis, plot.yAxis) : plot.addGraph();
    graph->setLineStyle(QCPGraph::lsNone);
    graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 2));
    graph->setPen(QPen(QColor(0, 0, 255), 1));
    graph->setAntialiasedScatters(false);
    const QVector<double> keys{1, 2.5, 4.2, 7, 9};
    const QVector<double> values{1, 8, 5.5, 3, 9};
    graph->setData(keys, values);
    plot.replot();
    const QImage picture = plot.toPixmap().toImage();

    const auto blueNear = [&](double key, double value, int radius) {
        const int x = int(std::lround(plot.xAxis->coordToPixel(key)));
        const int y = int(std::lround(plot.yAxis->coordToPixel(value)));
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                const QColor c = picture.pixelColor(x + dx, y + dy);
                if (c.blue() > 200 && c.red() < 100 && c.green() < 100)
                    return true;
            }
        return false;
    };
    for (int i = 0; i < keys.size(); ++i)
        QVERIFY2(blueNear(keys[i], values[i], 1), qPrintable(QString::number(i)));
    // Nothing between the points, and no dot larger than a few pixels.
    QVERIFY(!blueNear(5.5, 1, 3));
    QVERIFY(!blueNear(1, 1 + 10.0 * 5 / 150, 1));
}

namespace {

// The pixels of a picture close to the given colour.
QImage maskOf(const QImage &picture, const QColor &colour)
{
    QImage mask(picture.size(), QImage::Format_Mono);
    mask.fill(0);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            const int distance =
                    qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) + qAbs(c.blue() - colour.blue());
            if (distance < 60)
                mask.setPixel(x, y, 1);
        }
    return mask;
}

// Pixels of an area set in one mask with no set pixel within reach of them in the other.
int strays(const QImage &a, const QImage &b, const QRect &area, int reach)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!a.pixelIndex(x, y))
                continue;
            bool near = false;
            for (int dy = -reach; dy <= reach && !near; ++dy)
                for (int dx = -reach; dx <= reach && !near; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    near = nx >= 0 && ny >= 0 && nx < b.width() && ny < b.height() && b.pixelIndex(nx, ny);
                }
            if (!near)
                ++count;
        }
    return count;
}

} // namespace

void tst_DotGraph::crowdedPointsLookAsPainted_data()
{
    QTest::addColumn<bool>("keyVertical");
    QTest::addRow("time across") << false;
    QTest::addRow("time upwards") << true;
}

void tst_DotGraph::crowdedPointsLookAsPainted()
{
    // Tens of thousands of points, most of them sharing pixels, some on and past the edges (a few
    // so far off that their pixel is no int) and some missing (NaN). The window's own picture stamps a crowded pixel once; it must be the
    // picture of every point stamped (QCPGraph's drawing, as it draws a selection), and show the
    // dots QCPGraph paints one by one, give or take the rounding of a tiny disc (a disc painted
    // at a fractional position comes out up to two pixels off a stamp).
    QFETCH(bool, keyVertical);
    QVector<double> keys, values;
    for (int i = 0; i < 30000; ++i) {
        const double t = i * 0.001;
        keys << t;
        switch (i % 4) {
        case 0:
            values << 50 + 40 * std::sin(t * 0.7);
            break;
        case 1:
            values << (i % 400 < 4 ? qQNaN() : 20 + t * 3);
            break;
        case 2:
            values << (i % 1000 < 10 ? -0.6 - 0.1 * (i % 7) : 100.4 + 0.05 * (i % 9));
            break;
        default:
            values << (i % 5000 == 3 ? 1e300 : 97 - t * 2.5);
        }
    }
    const QColor blue(0, 0, 255);
    enum Drawing { Painted, EveryPointStamped, PixelsStampedOnce };
    QImage pictures[3];
    QRect inside;
    for (int drawing = Painted; drawing <= PixelsStampedOnce; ++drawing) {
        QCustomPlot plot;
        plot.resize(420, 300);
        QCPAxis *keyAxis = keyVertical ? plot.yAxis : plot.xAxis;
        QCPAxis *valueAxis = keyVertical ? plot.xAxis : plot.yAxis;
        keyAxis->setRange(0.5, 29.5);
        valueAxis->setRange(0, 100);
        QCPGraph *graph = drawing == Painted ? plot.addGraph(keyAxis, valueAxis) : new DotGraph(keyAxis, valueAxis);
        graph->setAdaptiveSampling(false);
        graph->setLineStyle(QCPGraph::lsNone);
        graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 2));
        graph->setPen(QPen(blue, 1));
        graph->setAntialiasedScatters(false);
        graph->setData(keys, values, true);
        if (drawing == EveryPointStamped) {
            graph->setSelectionDecorator(nullptr);
            graph->setSelection(QCPDataSelection(graph->data()->dataRange()));
        }
        plot.replot();
        // What the window shows, through its paint buffer (an exported picture is drawn apart).
        pictures[drawing] = plot.grab().toImage();
        // In the picture's own pixels, which a screen scale makes more than the plot's.
        const qreal scale = pictures[drawing].devicePixelRatio();
        const QRect area = plot.axisRect()->rect();
        inside = QRect((QPointF(area.topLeft()) * scale).toPoint(), area.size() * scale);
    }
    QCOMPARE(pictures[PixelsStampedOnce], pictures[EveryPointStamped]);

    const QImage painted = maskOf(pictures[Painted], blue);
    const QImage stamped = maskOf(pictures[PixelsStampedOnce], blue);
    int dotPixels = 0;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            dotPixels += painted.pixelIndex(x, y);
    QVERIFY2(dotPixels > 5000, qPrintable(QString::number(dotPixels)));
    // At the very edge the clip cuts a painted disc and a stamp differently.
    inside.adjust(3, 3, -3, -3);
    QCOMPARE(strays(painted, stamped, inside, 2), 0);
    QCOMPARE(strays(stamped, painted, inside, 2), 0);
}

QTEST_MAIN(tst_DotGraph)
#include "tst_dotgraph.moc"

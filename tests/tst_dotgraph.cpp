// Stamped dots look like the dots QCPGraph paints: a disc at every point and nothing elsewhere.
#include <QtTest>

#include <qcustomplot.h>

#include "dotgraph.h"

// Draws the same five points once with a plain QCPGraph and once with DotGraph, then looks for
// blue pixels in the resulting picture. Both rows go through identical checks, so the plain graph
// shows that the checks themselves are right before DotGraph is held to them.
class tst_DotGraph : public QObject
{
    Q_OBJECT

private slots:
    void dotsWhereThePointsAre_data();
    void dotsWhereThePointsAre();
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
    // Either way the plot owns the graph and deletes it: a plottable registers itself with the
    // plot of its axes.
    QCPGraph *graph = stamped ? new DotGraph(plot.xAxis, plot.yAxis) : plot.addGraph();
    graph->setLineStyle(QCPGraph::lsNone);
    graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 2));
    graph->setPen(QPen(QColor(0, 0, 255), 1));
    // Without smoothing the dots keep their full colour, which the thresholds below rely on.
    graph->setAntialiasedScatters(false);
    const QVector<double> keys{1, 2.5, 4.2, 7, 9};
    const QVector<double> values{1, 8, 5.5, 3, 9};
    graph->setData(keys, values);
    plot.replot();
    const QImage picture = plot.toPixmap().toImage();

    // Searches a square of 2 * radius + 1 pixels a side, so a dot that is rounded to a
    // neighbouring pixel is still found.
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
    // Taking the axis as about 150 pixels high, 5 pixels are 10 * 5 / 150 = 0.33 units, so this
    // looks just above the first dot.
    QVERIFY(!blueNear(1, 1 + 10.0 * 5 / 150, 1));
}

QTEST_MAIN(tst_DotGraph)
#include "tst_dotgraph.moc"

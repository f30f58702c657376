// SPDX-License-Identifier: GPL-3.0-or-later
// A grid drawn from kept pictures of its lines must come out in QCustomPlot's own pixels: every
// pen, both directions, the zero line, lines on the plot's edges, and after the view moves.
#include <QtTest>

#include <qcustomplot.h>

#include "plot/fixedsubtickticker.h"
#include "plot/plotwidget.h"
#include "plot/stampedgrid.h"

class tst_StampedGrid : public QObject
{
    Q_OBJECT

private slots:
    void sameAsQCustomPlot_data();
    void sameAsQCustomPlot();

private:
    void compare(QCustomPlot *plain, QCustomPlot *stamped, const QCPRange &keys, int fewestCopied, int mostCopied);
};

namespace {

struct Style
{
    QPen pen;
    QPen subPen;
    QPen zeroPen;
    bool antialiased = false;
};

// Two plots that differ only in who draws the grids.
void setUp(QCustomPlot *plot, const Style &style, const QCPRange &keys, const QCPRange &values)
{
    plot->resize(430, 310);
    QCPAxisRect *rect = plot->axisRect();
    // A second value axis with a ticker of its own, and a hidden one, as in the tracker's plot.
    QCPAxis *extra = rect->addAxis(QCPAxis::atLeft);
    FixedSubTickTicker::install(extra, 9, 9);
    extra->setRange(0, 500);
    extra->grid()->setSubGridVisible(true);
    QCPAxis *hidden = rect->addAxis(QCPAxis::atLeft);
    hidden->setVisible(false);
    hidden->grid()->setSubGridVisible(true);
    for (QCPAxis *axis : {plot->xAxis, plot->yAxis, plot->xAxis2, plot->yAxis2}) {
        axis->setVisible(true);
        axis->grid()->setSubGridVisible(true);
        if (style.pen.style() != Qt::NoPen || style.pen.widthF() > 0)
            axis->grid()->setPen(style.pen);
        axis->grid()->setSubGridPen(style.subPen);
        axis->grid()->setZeroLinePen(style.zeroPen);
    }
    plot->xAxis2->grid()->setVisible(true);
    for (QCPAxis *axis : rect->axes()) {
        axis->grid()->setAntialiased(style.antialiased);
        axis->grid()->setAntialiasedSubGrid(style.antialiased);
        axis->grid()->setAntialiasedZeroLine(style.antialiased);
    }
    plot->xAxis->setRange(keys);
    plot->yAxis->setRange(values);
    plot->xAxis2->setRange(keys.lower * 0.5, keys.upper * 1.7);
}

QImage picture(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

void tst_StampedGrid::sameAsQCustomPlot_data()
{
    QTest::addColumn<QPen>("pen");
    QTest::addColumn<QPen>("subPen");
    QTest::addColumn<QPen>("zeroPen");
    QTest::addColumn<bool>("antialiased");
    QTest::addColumn<QPointF>("keyRange"); // lower, upper
    QTest::addColumn<QPointF>("valueRange");
    QTest::addColumn<int>("fewestCopied"); // lines copied at each picture
    QTest::addColumn<int>("mostCopied");

    const QPen dotted(QColor(200, 200, 200), 0, Qt::DotLine);
    const QPen subDotted(QColor(220, 220, 220), 0, Qt::DotLine);
    const QPen zero(QColor(200, 200, 200), 0, Qt::SolidLine);
    QPen dashed(QColor(90, 120, 40), 3, Qt::DashLine);
    dashed.setDashOffset(2.5);
    // A grid line exactly on the plot's far edges: drawn a pixel outside the axis rect.
    QTest::addRow("QCustomPlot's own pens, ticks on the edges")
            << dotted << subDotted << zero << false << QPointF(0, 10) << QPointF(0, 10) << 40 << 1000;
    QTest::addRow("solid grey, ranges across zero") << QPen(QColor(Qt::gray)) << subDotted << zero << false
                                                    << QPointF(-7.3, 12.9) << QPointF(-450, 130) << 40 << 1000;
    // Wide lines are stroked; the thin zero lines are copied: three, or two once the keys are
    // moved off zero.
    QTest::addRow("wide dashes, dash-dot zero line")
            << dashed << QPen(QColor(40, 40, 200), 2, Qt::DashDotLine) << QPen(Qt::red, 0, Qt::DashDotLine) << false
            << QPointF(-1e-3, 3.3e-3) << QPointF(-2, 2) << 2 << 3;
    QTest::addRow("translucent pens are stroked")
            << QPen(QColor(0, 0, 0, 100), 0, Qt::DotLine) << QPen(QColor(0, 0, 255, 60)) << QPen(QColor(255, 0, 0, 128))
            << false << QPointF(-5, 5) << QPointF(1, 2) << 0 << 0;
    QTest::addRow("smoothed grid is stroked")
            << dotted << subDotted << zero << true << QPointF(-5, 5) << QPointF(-1, 2) << 0 << 0;
}

void tst_StampedGrid::sameAsQCustomPlot()
{
    QFETCH(QPen, pen);
    QFETCH(QPen, subPen);
    QFETCH(QPen, zeroPen);
    QFETCH(bool, antialiased);
    QFETCH(QPointF, keyRange);
    QFETCH(QPointF, valueRange);
    QFETCH(int, fewestCopied);
    QFETCH(int, mostCopied);
    const Style style{pen, subPen, zeroPen, antialiased};
    const QCPRange keys(keyRange.x(), keyRange.y());
    const QCPRange values(valueRange.x(), valueRange.y());

    // Painted straight onto the window, as the tracker's plot is, and through QCustomPlot's
    // buffers.
    for (const bool unbuffered : {true, false}) {
        PlotWidget plain;
        plain.setUnbuffered(unbuffered);
        setUp(&plain, style, keys, values);
        PlotWidget stamped;
        stamped.setUnbuffered(unbuffered);
        setUp(&stamped, style, keys, values);
        StampedGrid::install(&stamped);
        compare(&plain, &stamped, keys, fewestCopied, mostCopied);
        if (QTest::currentTestFailed())
            return;
    }
}

void tst_StampedGrid::compare(QCustomPlot *plain, QCustomPlot *stamped, const QCPRange &keys, int fewestCopied,
                              int mostCopied)
{
    const QList<StampedGrid *> grids = stamped->findChildren<StampedGrid *>();
    QCOMPARE(grids.size(), 6); // four axes of the box and the two added ones

    // Moved and resized, so that the lines shift by fractions of a pixel and change length.
    const QList<QPair<double, QSize>> views{{0, QSize(430, 310)}, {0.37, QSize(430, 310)}, {1.91, QSize(371, 402)}};
    for (const auto &view : views) {
        for (QCustomPlot *plot : {plain, stamped}) {
            plot->resize(view.second);
            plot->xAxis->setRange(keys.lower + view.first, keys.upper + view.first);
            plot->replot();
        }
        const QImage expected = picture(plain);
        QCOMPARE(picture(stamped), expected);
        int copied = 0;
        for (const StampedGrid *grid : grids)
            copied += grid->stampedLines();
        // On a screen scaled by more than 1 no painter state lets a line be copied: every line is
        // stroked, and the picture is the same.
        if (stamped->devicePixelRatioF() == 1.0)
            QVERIFY2(copied >= fewestCopied && copied <= mostCopied, qPrintable(QString::number(copied)));
        else
            QCOMPARE(copied, 0);
    }

    // An export draws every line afresh, and the same.
    QCOMPARE(stamped->toPixmap(300, 200).toImage(), plain->toPixmap(300, 200).toImage());

    // The grids still follow their own settings.
    for (QCustomPlot *plot : {plain, stamped}) {
        plot->yAxis->grid()->setVisible(false);
        plot->xAxis->grid()->setSubGridVisible(false);
        plot->replot();
    }
    QCOMPARE(picture(stamped), picture(plain));
}

QTEST_MAIN(tst_StampedGrid)
#include "tst_stampedgrid.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/heightplot.h"

#include <QDateTime>

#include <qcustomplot.h>

#include <cmath>

#include "plot/axisselection.h"
#include "plot/fixedsubtickticker.h"
#include "plot/partialgraph.h"
#include "plot/penscale.h"
#include "plot/plotcontrol.h"
#include "plot/plotframe.h"
#include "plot/plotlayer.h"
#include "plot/plotwidget.h"
#include "plot/replotthrottle.h"
#include "viewer/sweepstore.h"

HeightPlot::HeightPlot(PlotWidget *plot, ReplotThrottle *scheduler, SweepStore &sweeps, QObject *parent)
    : QObject(parent)
    , plot(plot)
    , scheduler(scheduler)
    , sweeps(sweeps)
{
    setupPlot();
}

void HeightPlot::showHeight(double key, float value, bool sweepEnded)
{
    addPlotPoint(0, key, value, sweepEnded);
}

void HeightPlot::reset()
{
    if (graphHeight[0])
        graphHeight[0]->data()->clear();
}

void HeightPlot::addPlotPoint(int graph, double key, float value, bool sweepEnded)
{
    if (graph != 0 || !graphHeight[graph])
        return;
    QCPGraph *g = graphHeight[graph];
    const bool paused = plotControl && plotControl->isPaused();
    if (sweepEnded && !paused)
        g->data()->clear();
    // While paused the curve keeps what it showed; the resume hands it the sweep as it is then.
    if (paused)
        return;
    // Keys grow within a sweep, so this is an append, not a copy of the sweep.
    g->addData(key, double(value));
    // Axes and grid stay put between records: only the curve's layer is drawn again, and within
    // a sweep only the strip from the previous point to this one.
    scheduler->requestLayer(g->layer(), key > 0 ? stripBetween(g->keyAxis(), key - 1, key) : QRect());
}

QRect HeightPlot::stripBetween(QCPAxis *keyAxis, double fromKey, double toKey) const
{
    const double a = keyAxis->coordToPixel(fromKey);
    const double b = keyAxis->coordToPixel(toKey);
    if (!std::isfinite(a) || !std::isfinite(b))
        return QRect();
    // The pen's width and its antialiased edge, on both sides.
    constexpr int reach = 3;
    const QRect inside = keyAxis->axisRect()->rect();
    return QRect(QPoint(int(std::floor(qMin(a, b))) - reach, inside.top() - reach),
                 QPoint(int(std::ceil(qMax(a, b))) + reach, inside.bottom() + reach));
}

void HeightPlot::setupKeyAxis(QCPAxis *axis, float lower, float size)
{
    axis->setVisible(true);
    FixedSubTickTicker::install(axis, 9, 4);
    axis->setRange(double(lower), double(lower + size));
    axis->setPadding(10);
}

void HeightPlot::setupValueAxis(float lower, float size, QCPAxis *axis, const QColor &color, const QString &label)
{
    axis->setVisible(true);
    FixedSubTickTicker::install(axis, 9, 4);
    axis->setRange(double(lower), double(lower + size));
    axis->setPadding(10);
    const QPen pen(color);
    axis->setBasePen(pen);
    axis->setTickPen(pen);
    axis->setSubTickPen(pen);
    axis->setLabelColor(color);
    axis->setTickLabelColor(color);
    axis->setLabel(label);
    axis->setLabelPadding(2);
}

QCPAxis *HeightPlot::axisKey() const
{
    return plot->axisRect()->axis(QCPAxis::atBottom, 1);
}

void HeightPlot::setupPlot()
{
    // The curve gets a buffer of its own, so that a new record does not redraw axes and grid, and
    // a record redraws just the strip it added; its 1.5-px line is drawn segment by segment,
    // which avoids the wide-line stroker.
    PlotLayer *curveLayer = plot->addPartLayer(QStringLiteral("curve"), plot->layer(QStringLiteral("main")));
    // The overlay (only ever an empty layer here) shares the axes' buffer: one copy less per picture.
    plot->layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
    plot->setPlottingHint(QCP::phFastPolylines, true);

    plotColor = QColor(0, 0, 0, 255);
    axisHeightLabel = tr("Высота, м");

    PlotFrame::setUpBox(plot, [](QCPAxis *axis) { FixedSubTickTicker::install(axis, 9, 4); });

    QCPAxis *key = plot->axisRect()->addAxis(QCPAxis::atBottom);
    setupKeyAxis(key, 0, float(sweeps.sweepPoints()));
    PlotFrame::follow(key, plot->xAxis);
    emit key->rangeChanged(key->range());

    axisHeight = plot->axisRect()->addAxis(QCPAxis::atLeft);
    setupValueAxis(0, 50, axisHeight, plotColor, axisHeightLabel);

    graphHeight[0] = new PartialGraph(key, axisHeight);
    graphHeight[0]->setLayer(curveLayer);
    graphHeight[0]->setData(sweeps.plotKeys(), sweeps.plotValues());
    graphHeight[0]->setPen(QPen(plotColor, 1.5, Qt::SolidLine));
    graphHeight[0]->setVisible(true);
    // No legend is shown, but its item would still be measured at every full redraw.
    plot->legend->clearItems();

    PlotFrame::follow(axisHeight, plot->yAxis);

    PlotFrame::setUpSelection(plot);
    connect(plot, &QCustomPlot::selectionChangedByUser, this, &HeightPlot::on_selectionChanged);

    plotControl = new PlotControl(plot, this);
    scheduler->pace(plotControl);
    plotControl->setHomeAxes({axisHeight, key});
    connect(plotControl, &PlotControl::pausedChanged, this, &HeightPlot::applyPause);
    connect(plotControl, &PlotControl::logLine, this, &HeightPlot::logLine);
    connect(plotControl, &PlotControl::clearRequested, this, &HeightPlot::clearPlot);
    valueReadout = new ValueReadout(
            plot, [this](const ValueReadout::Point &p) { return describePoint(p); }, this);
    PenScale::install(plot);
}

void HeightPlot::clearPlot()
{
    const qint64 points = sweeps.clear();
    if (graphHeight[0])
        graphHeight[0]->data()->clear();
    plotControl->reportCleared(points);
}

QString HeightPlot::describePoint(const ValueReadout::Point &point) const
{
    QString text = tr("Высота: %1 м\nЗапись %2").arg(QString::number(point.value, 'f', 2)).arg(qint64(point.key) + 1);
    // The curve holds the current sweep unless a pause froze an earlier one.
    const QVector<qint64> &times = sweeps.plotTimes();
    const int index = int(point.key);
    if (point.graph->dataCount() == sweeps.plotKeys().size() && index >= 0 && index < times.size())
        text += QLatin1String(", ")
                + QDateTime::fromMSecsSinceEpoch(times.at(index)).toString(QStringLiteral("HH:mm:ss.zzz"));
    return text;
}

void HeightPlot::applyPause(bool paused)
{
    if (paused || !graphHeight[0])
        return;
    // Records that came during the pause are shown at once, sweep changes included.
    graphHeight[0]->setData(sweeps.plotKeys(), sweeps.plotValues(), true);
    scheduler->request();
}

void HeightPlot::syncAxisSelection(QCPAxis *axis, bool keep)
{
    AxisSelection::sync(axis, keep);
}

void HeightPlot::on_selectionChanged()
{
    for (QCPAxis *axis : {plot->xAxis, plot->xAxis2, plot->yAxis, plot->yAxis2, axisKey()})
        syncAxisSelection(axis, false);
    syncAxisSelection(axisHeight, true);

    QCPAxisRect *rect = plot->axisRect();
    QCPGraph *graph = graphHeight[0];
    if (axisHeight->selectedParts().testFlag(QCPAxis::spAxis) || (graph && graph->selected())) {
        if (graph)
            graph->setSelection(QCPDataSelection(graph->data()->dataRange()));
        axisHeight->setSelectedParts(QCPAxis::spAxis | QCPAxis::spTickLabels);
        AxisSelection::bindVertical(rect, axisHeight);
    } else {
        AxisSelection::unbind(rect);
    }
}

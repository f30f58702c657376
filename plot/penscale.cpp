// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/penscale.h"

#include <QEvent>

#include <qcustomplot.h>

#include <cmath>

PenScale::PenScale(QCustomPlot *plot)
    : QObject(plot)
    , plot(plot)
{
    plot->installEventFilter(this);
}

PenScale *PenScale::install(QCustomPlot *plot)
{
    auto *scale = new PenScale(plot);
    scale->apply();
    return scale;
}

int PenScale::gridPixels(const QPen &pen, double ratio)
{
    const double width = pen.widthF() > 0 ? pen.widthF() : 1.0;
    if (pen.isCosmetic())
        return qMax(1, int(std::lround(width)));
    return qMax(1, int(std::lround(width * ratio)));
}

QPen PenScale::gridPen(const QPen &pen, double ratio)
{
    if (ratio == 1 || pen.style() == Qt::NoPen)
        return pen;
    QPen scaled = pen;
    scaled.setCosmetic(true);
    scaled.setWidth(gridPixels(pen, ratio));
    return scaled;
}

QPen PenScale::curvePen(const QPen &pen, double ratio, int gridPixels)
{
    if (ratio == 1 || pen.style() == Qt::NoPen)
        return pen;
    const double width = pen.widthF() > 0 ? pen.widthF() : 1.0;
    const double device = pen.isCosmetic() ? width : width * ratio;
    QPen scaled = pen;
    scaled.setCosmetic(true);
    scaled.setWidthF(qMax(device, double(gridPixels)));
    return scaled;
}

QPen PenScale::designedPen(QCPGraph *graph)
{
    auto it = graphs.find(graph);
    // A pen other than the one given here was set by the program since.
    if (it == graphs.end() || graph->pen() != it->second)
        it = graphs.insert(graph, qMakePair(graph->pen(), graph->pen()));
    return it->first;
}

void PenScale::apply()
{
    if (!plot)
        return;
    const double ratio = plot->devicePixelRatioF();
    appliedRatio = ratio;
    int widest = 1;
    const QList<QCPAxis *> axes = plot->axisRect() ? plot->axisRect()->axes() : QList<QCPAxis *>();
    for (QCPAxis *axis : axes) {
        QCPGrid *grid = axis->grid();
        if (!grids.contains(grid))
            grids.insert(grid, GridPens{grid->pen(), grid->subGridPen(), grid->zeroLinePen()});
        const GridPens &designed = grids.value(grid);
        grid->setPen(gridPen(designed.pen, ratio));
        grid->setSubGridPen(gridPen(designed.subGrid, ratio));
        grid->setZeroLinePen(gridPen(designed.zeroLine, ratio));
        if (grid->visible() && designed.pen.style() != Qt::NoPen)
            widest = qMax(widest, ratio == 1 ? 1 : gridPixels(designed.pen, ratio));
    }
    for (int i = 0; i < plot->graphCount(); ++i) {
        QCPGraph *graph = plot->graph(i);
        // Dots take their size from the scatter style, which scales with the picture.
        if (graph->lineStyle() == QCPGraph::lsNone)
            continue;
        const QPen pen = curvePen(designedPen(graph), ratio, widest);
        graph->setPen(pen);
        graphs[graph].second = pen;
    }
}

bool PenScale::eventFilter(QObject *watched, QEvent *event)
{
    // Installed on the plot alone, so `watched` is the plot: comparing it with the guarded pointer
    // would cast a widget that is being destroyed. A move to another screen shows first as a resize
    // or a show; both are rare.
    Q_UNUSED(watched)
    if ((event->type() == QEvent::Show || event->type() == QEvent::Resize
         || event->type() == QEvent::ScreenChangeInternal)
        && plot && plot->devicePixelRatioF() != appliedRatio)
        apply();
    return QObject::eventFilter(watched, event);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plotframe.h"

#include <qcustomplot.h>

#include "plot/axisselection.h"

// Prepares a plot's four edge axes and its mouse interactions. Ranges travel by signal from bottom
// to top and from left to right, so a data axis made to lead the bottom or left edge moves the
// opposite edge too.
void PlotFrame::setUpBox(QCustomPlot *plot, const std::function<void(QCPAxis *)> &installTicker)
{
    for (QCPAxis *axis : {plot->xAxis, plot->xAxis2, plot->yAxis, plot->yAxis2}) {
        axis->setVisible(true);
        axis->setTickLabels(false);
        installTicker(axis);
        axis->setRange(0, 10);
        axis->grid()->setPen(QPen(QColor(Qt::gray)));
        axis->grid()->setSubGridVisible(true);
    }
    // Connecting passes on later changes only, which is enough here: both axes of a pair already
    // stand at 0 to 10.
    follow(plot->xAxis, plot->xAxis2);
    follow(plot->yAxis, plot->yAxis2);
}

void PlotFrame::follow(QCPAxis *leader, QCPAxis *follower)
{
    QObject::connect(leader, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), follower,
                     qOverload<const QCPRange &>(&QCPAxis::setRange));
}

void PlotFrame::setUpSelection(QCustomPlot *plot)
{
    AxisSelection::unbind(plot->axisRect());
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom | QCP::iSelectAxes | QCP::iSelectPlottables);
}

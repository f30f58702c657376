// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plotlayer.h"

// Hands plot and name to QCPLayer and adds no state.
PlotLayer::PlotLayer(QCustomPlot *plot, const QString &name)
    : QCPLayer(plot, name)
{
}

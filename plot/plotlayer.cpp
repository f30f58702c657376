#include "plotlayer.h"

PlotLayer::PlotLayer(QCustomPlot *plot, const QString &name)
    : QCPLayer(plot, name)
{
}

// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PARTIALGRAPH_H
#define PARTIALGRAPH_H

#include <qcustomplot.h>

// A line graph for a layer that is drawn again in part (PlotWidget::redrawLayerArea): only the
// segments that reach into that part are drawn, so a new point costs a few segments however long
// the line is. Drawn whole, it is an ordinary QCPGraph.
class PartialGraph : public QCPGraph
{
    Q_OBJECT

public:
    PartialGraph(QCPAxis *keyAxis, QCPAxis *valueAxis);

protected:
    void drawLinePlot(QCPPainter *painter, const QVector<QPointF> &lines) const override;

private:
    mutable QVector<QPointF> reaching;
};

#endif // PARTIALGRAPH_H

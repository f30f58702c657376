// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/partialgraph.h"

#include "plot/plotlayer.h"
#include "plot/plotpaintbuffer.h"

#include <cmath>
#include <limits>

PartialGraph::PartialGraph(QCPAxis *keyAxis, QCPAxis *valueAxis)
    : QCPGraph(keyAxis, valueAxis)
{
}

void PartialGraph::drawLinePlot(QCPPainter *painter, const QVector<QPointF> &lines) const
{
    // The area its buffer is being drawn again in, if only a part is.
    const auto *part = qobject_cast<PlotLayer *>(layer());
    const QSharedPointer<QCPAbstractPaintBuffer> buffer = part ? part->buffer() : nullptr;
    const auto *own = dynamic_cast<const PlotPaintBuffer *>(buffer.data());
    const QRect band = own ? own->limitedTo() : QRect();
    if (band.isEmpty() || lineStyle() != lsLine) {
        QCPGraph::drawLinePlot(painter, lines);
        return;
    }
    // A wide pen and its antialiased edge reach past the segment's ends.
    const double reach = qMax(1.0, pen().widthF()) + 2.0;
    const double left = band.left() - reach;
    const double right = band.right() + 1 + reach;

    // The segments that touch the band, in order; a gap (a NaN point) separates runs that are
    // not joined, as it does for the data's own gaps.
    const QPointF gap(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN());
    reaching.clear();
    int lastTaken = -2;
    for (int i = 1; i < lines.size(); ++i) {
        const QPointF &a = lines.at(i - 1);
        const QPointF &b = lines.at(i);
        if (std::isnan(a.x()) || std::isnan(b.x()) || std::isnan(a.y()) || std::isnan(b.y()))
            continue;
        if (qMax(a.x(), b.x()) < left || qMin(a.x(), b.x()) > right)
            continue;
        if (lastTaken != i - 1) {
            if (!reaching.isEmpty())
                reaching.append(gap);
            reaching.append(a);
        }
        reaching.append(b);
        lastTaken = i;
    }
    if (!reaching.isEmpty())
        QCPGraph::drawLinePlot(painter, reaching);
}

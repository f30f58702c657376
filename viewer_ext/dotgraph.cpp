#include "dotgraph.h"

#include <cmath>

namespace {

constexpr double largestStamped = 8;

} // namespace

DotGraph::DotGraph(QCPAxis *keyAxis, QCPAxis *valueAxis)
    : QCPGraph(keyAxis, valueAxis)
{
}

void DotGraph::getOptimizedScatterData(QVector<QCPGraphData> *scatterData,
                                       QCPGraphDataContainer::const_iterator begin,
                                       QCPGraphDataContainer::const_iterator end) const
{
    // QCPGraph hands in an empty list at every picture and, once points outnumber the pixels,
    // grows it one point at a time; with thousands of objects in view the growing cost more than
    // the sampling. The view rarely holds many more points than at the last picture.
    scatterData->reserve(lastScatterCount + lastScatterCount / 4 + 64);
    QCPGraph::getOptimizedScatterData(scatterData, begin, end);
    lastScatterCount = scatterData->size();
}

void DotGraph::drawScatterPlot(QCPPainter *painter, const QVector<QPointF> &scatters,
                               const QCPScatterStyle &style) const
{
    const bool stampable = style.shape() == QCPScatterStyle::ssDisc && style.size() <= largestStamped
            && !painter->modes().testFlag(QCPPainter::pmVectorized)
            && !painter->modes().testFlag(QCPPainter::pmNoCaching)
            && painter->transform().type() <= QTransform::TxTranslate;
    if (!stampable) {
        QCPGraph::drawScatterPlot(painter, scatters, style);
        return;
    }

    const QPen pen = style.isPenDefined() ? style.pen() : mPen;
    const bool antialiased = antialiasedScatters();
    if (stamp.isNull() || pen != stampPen || style.brush() != stampBrush || style.size() != stampSize
        || antialiased != stampAntialiased) {
        // The disc centred on a pixel centre, painted by the style itself with the graph's pen.
        const int half = int(std::ceil(style.size() / 2 + pen.widthF())) + 1;
        stamp = QPixmap(2 * half + 1, 2 * half + 1);
        stamp.fill(Qt::transparent);
        QCPPainter stampPainter(&stamp);
        stampPainter.setAntialiasing(antialiased);
        style.applyTo(&stampPainter, mPen);
        style.drawShape(&stampPainter, half, half);
        stampPainter.end();
        stampPen = pen;
        stampBrush = style.brush();
        stampSize = style.size();
        stampAntialiased = antialiased;
    }
    const int half = stamp.width() / 2;
    for (const QPointF &point : scatters)
        painter->drawPixmap(qRound(point.x()) - half, qRound(point.y()) - half, stamp);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/dotgraph.h"

#include <cmath>

namespace {

constexpr double largestStamped = 8;

// The pixel a stamp for this point is centred on, if that stamp can reach the area. The negated
// test also drops NaN (a gap in the data) and points so far off that their pixel is no int.
bool stampCentre(double px, double py, const QRect &centres, int *x, int *y)
{
    if (!(px > centres.left() - 1 && px < centres.right() + 1 && py > centres.top() - 1 && py < centres.bottom() + 1))
        return false;
    *x = qRound(px);
    *y = qRound(py);
    return centres.contains(*x, *y);
}

} // namespace

DotGraph::DotGraph(QCPAxis *keyAxis, QCPAxis *valueAxis)
    : QCPGraph(keyAxis, valueAxis)
{
}

void DotGraph::getOptimizedScatterData(QVector<QCPGraphData> *scatterData, QCPGraphDataContainer::const_iterator begin,
                                       QCPGraphDataContainer::const_iterator end) const
{
    // QCPGraph hands in an empty list at every picture and grows it one point at a time; the view
    // rarely holds many more points than at the last picture.
    scatterData->reserve(lastScatterCount + lastScatterCount / 4 + 64);
    QCPGraph::getOptimizedScatterData(scatterData, begin, end);
    lastScatterCount = scatterData->size();
}

bool DotGraph::stampable(const QCPPainter *painter, const QCPScatterStyle &style) const
{
    // On a screen scaled by more than 1 a stamp would be a disc of the unscaled size blown up:
    // there the discs are painted, as sharp as the screen allows.
    const QPaintDevice *device = painter->device();
    return style.shape() == QCPScatterStyle::ssDisc && style.size() <= largestStamped
            && device && device->devicePixelRatioF() == 1.0
            && !painter->modes().testFlag(QCPPainter::pmVectorized)
            && !painter->modes().testFlag(QCPPainter::pmNoCaching)
            && painter->transform().type() <= QTransform::TxTranslate;
}

void DotGraph::makeStamp(const QCPScatterStyle &style) const
{
    const QPen pen = style.isPenDefined() ? style.pen() : mPen;
    const bool antialiased = antialiasedScatters();
    if (!stamp.isNull() && pen == stampPen && style.brush() == stampBrush && style.size() == stampSize
        && antialiased == stampAntialiased)
        return;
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

void DotGraph::draw(QCPPainter *painter)
{
    // With thousands of points in view, QCPGraph's sampling keeps nearly all of them and copies
    // them twice before they are drawn; here each visible point goes straight to its pixel.
    QCPAxis *keyAxis = mKeyAxis.data();
    QCPAxis *valueAxis = mValueAxis.data();
    if (!keyAxis || !valueAxis || mLineStyle != lsNone || mScatterSkip > 0 || selected()
        || !stampable(painter, mScatterStyle)) {
        QCPGraph::draw(painter);
        return;
    }
    if (keyAxis->range().size() <= 0 || mDataContainer->isEmpty())
        return;

    makeStamp(mScatterStyle);
    const int half = stamp.width() / 2;
    const QRect centres = stampCentres();
    const int columns = centres.width();
    const bool once = !stampAntialiased;
    if (once) {
        const size_t words = (size_t(columns) * size_t(centres.height()) + 63) / 64;
        stamped.assign(words, 0);
    }
    const bool keyIsX = keyAxis->orientation() == Qt::Horizontal;

    QCPGraphDataContainer::const_iterator begin, end;
    getVisibleDataBounds(begin, end, QCPDataRange(0, dataCount()));
    int drawn = 0;
    for (auto it = begin; it != end; ++it) {
        const double keyPixel = keyAxis->coordToPixel(it->key);
        const double valuePixel = valueAxis->coordToPixel(it->value);
        int x = 0, y = 0;
        if (!stampCentre(keyIsX ? keyPixel : valuePixel, keyIsX ? valuePixel : keyPixel, centres, &x, &y))
            continue;
        if (once) {
            const size_t bit = size_t(y - centres.top()) * size_t(columns) + size_t(x - centres.left());
            quint64 &word = stamped[bit / 64];
            const quint64 mask = quint64(1) << (bit % 64);
            if (word & mask)
                continue;
            word |= mask;
        }
        painter->drawPixmap(x - half, y - half, stamp);
        ++drawn;
    }
    lastScatterCount = drawn;
}

void DotGraph::drawScatterPlot(QCPPainter *painter, const QVector<QPointF> &scatters,
                               const QCPScatterStyle &style) const
{
    if (!stampable(painter, style)) {
        QCPGraph::drawScatterPlot(painter, scatters, style);
        return;
    }
    makeStamp(style);
    const int half = stamp.width() / 2;
    const QRect centres = stampCentres();
    for (const QPointF &point : scatters) {
        int x = 0, y = 0;
        if (stampCentre(point.x(), point.y(), centres, &x, &y))
            painter->drawPixmap(x - half, y - half, stamp);
    }
}

QRect DotGraph::stampCentres() const
{
    // Centres whose stamp can reach the clip, which the layer sets a pixel higher.
    const int reach = stamp.width() / 2 + 1;
    return clipRect().adjusted(-reach, -reach, reach, reach);
}

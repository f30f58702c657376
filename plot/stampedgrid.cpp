// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/stampedgrid.h"

#include <QPainter>

#include <cmath>

namespace {

const char *const hiddenLayer = "gridsTakenOver";
constexpr int keptStamps = 16;
// Room around a kept line for a pen up to a pixel wide.
constexpr int stampMargin = 2;

} // namespace

StampedGrid::StampedGrid(QCPGrid *grid, QCPAxis *axis)
    : QCPLayerable(axis->parentPlot(), QString(), axis)
    , grid(grid)
    , axis(axis)
{
}

void StampedGrid::install(QCustomPlot *plot)
{
    QCPLayer *hidden = plot->layer(QString::fromLatin1(hiddenLayer));
    if (!hidden) {
        plot->addLayer(QString::fromLatin1(hiddenLayer), plot->layer(0), QCustomPlot::limBelow);
        hidden = plot->layer(QString::fromLatin1(hiddenLayer));
        hidden->setVisible(false);
    }
    // Grids sit on the layer that was current when their axis was made, among other things; each
    // is replaced where it stands, the others are moved to the end in their order.
    for (int i = 0; i < plot->layerCount(); ++i) {
        QCPLayer *layer = plot->layer(i);
        if (layer == hidden)
            continue;
        const QList<QCPLayerable *> children = layer->children();
        bool replaced = false;
        for (QCPLayerable *child : children) {
            auto *grid = qobject_cast<QCPGrid *>(child);
            auto *axis = grid ? qobject_cast<QCPAxis *>(grid->parentLayerable()) : nullptr;
            if (axis) {
                grid->setLayer(hidden);
                auto *stamped = new StampedGrid(grid, axis);
                stamped->setLayer(layer);
                replaced = true;
            } else if (replaced) {
                child->setLayer(hidden);
                child->setLayer(layer);
            }
        }
    }
}

void StampedGrid::applyDefaultAntialiasingHint(QCPPainter *painter) const
{
    if (grid)
        setHint(painter, grid->antialiased(), QCP::aeGrid);
}

void StampedGrid::setHint(QCPPainter *painter, bool local, QCP::AntialiasedElement element) const
{
    QCustomPlot *plot = parentPlot();
    if (plot && plot->notAntialiasedElements().testFlag(element))
        painter->setAntialiasing(false);
    else if (plot && plot->antialiasedElements().testFlag(element))
        painter->setAntialiasing(true);
    else
        painter->setAntialiasing(local);
}

void StampedGrid::draw(QCPPainter *painter)
{
    stamped = 0;
    if (!grid || !axis || !grid->visible())
        return;
    const QRect rect = axis->axisRect()->rect();
    const bool across = axis->orientation() == Qt::Horizontal;
    const QCPRange range = axis->range();

    // In QCPGrid's order: the sub grid, the zero line, then the grid over them.
    if (axis->subTicks() && grid->subGridVisible() && axis->ticker()) {
        // The axis keeps its sub ticks to itself; its ticker gives the same ones again.
        subTicks.clear();
        axis->ticker()->generate(range, parentPlot()->locale(), axis->numberFormat().at(0), axis->numberPrecision(),
                                 ticks, &subTicks, nullptr);
        setHint(painter, grid->antialiasedSubGrid(), QCP::aeSubGrid);
        painter->setPen(grid->subGridPen());
        const bool copy = stampable(painter);
        for (double tick : qAsConst(subTicks))
            drawLine(painter, axis->coordToPixel(tick), rect, across, copy);
    }

    const QVector<double> tickVector = axis->tickVector();
    int zeroLine = -1;
    if (grid->zeroLinePen().style() != Qt::NoPen && range.lower < 0 && range.upper > 0) {
        setHint(painter, grid->antialiasedZeroLine(), QCP::aeZeroLine);
        painter->setPen(grid->zeroLinePen());
        const bool copy = stampable(painter);
        const double epsilon = range.size() * 1e-6;
        for (int i = 0; i < tickVector.size(); ++i) {
            if (qAbs(tickVector.at(i)) < epsilon) {
                zeroLine = i;
                drawLine(painter, axis->coordToPixel(tickVector.at(i)), rect, across, copy);
                break;
            }
        }
    }
    setHint(painter, grid->antialiased(), QCP::aeGrid);
    painter->setPen(grid->pen());
    const bool copy = stampable(painter);
    for (int i = 0; i < tickVector.size(); ++i) {
        if (i != zeroLine)
            drawLine(painter, axis->coordToPixel(tickVector.at(i)), rect, across, copy);
    }
}

bool StampedGrid::stampable(const QCPPainter *painter) const
{
    const QPen pen = painter->pen();
    const QTransform transform = painter->combinedTransform();
    // Thin lines only: a wide pen is filled as an outline, which is not worth keeping.
    return !painter->antialiasing() && pen.style() != Qt::NoPen && pen.widthF() <= 1
            && pen.brush().style() == Qt::SolidPattern && pen.color().alpha() == 255
            && !(painter->modes() & (QCPPainter::pmVectorized | QCPPainter::pmNoCaching | QCPPainter::pmNonCosmetic))
            && painter->compositionMode() == QPainter::CompositionMode_SourceOver
            && transform.type() <= QTransform::TxTranslate && transform.dx() == std::floor(transform.dx())
            && transform.dy() == std::floor(transform.dy());
}

void StampedGrid::drawLine(QCPPainter *painter, double pixel, const QRect &rect, bool across, bool copy)
{
    const QLineF line =
            across ? QLineF(pixel, rect.bottom(), pixel, rect.top()) : QLineF(rect.left(), pixel, rect.right(), pixel);
    // Without smoothing the painter draws the line rounded to whole pixels; a whole-pixel shift
    // of the same line gives the same pixels shifted, so one picture serves every position.
    if (!copy || !(qAbs(pixel) < 1e6)) {
        painter->drawLine(line);
        return;
    }
    const QLine whole = line.toLine();
    const int length = across ? whole.y1() - whole.y2() : whole.x2() - whole.x1();
    if (length < 0) {
        painter->drawLine(line);
        return;
    }
    const Stamp &stamp = stampFor(painter->pen(), across, length);
    const QPoint topLeft = across ? QPoint(whole.x1(), whole.y2()) : whole.p1();
    painter->drawImage(topLeft - QPoint(stampMargin, stampMargin), stamp.image);
    ++stamped;
}

const StampedGrid::Stamp &StampedGrid::stampFor(const QPen &pen, bool across, int length)
{
    for (const Stamp &stamp : qAsConst(stamps)) {
        if (stamp.across == across && stamp.length == length && stamp.pen == pen)
            return stamp;
    }
    if (stamps.size() >= keptStamps)
        stamps.clear(); // the plot was resized or restyled
    Stamp stamp;
    stamp.pen = pen;
    stamp.across = across;
    stamp.length = length;
    const int m = stampMargin;
    stamp.image = across ? QImage(2 * m + 1, length + 2 * m + 1, QImage::Format_ARGB32_Premultiplied)
                         : QImage(length + 2 * m + 1, 2 * m + 1, QImage::Format_ARGB32_Premultiplied);
    stamp.image.fill(Qt::transparent);
    QPainter painter(&stamp.image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(pen);
    // Drawn in the same direction as the grid draws it, where a dash pattern starts.
    painter.drawLine(across ? QLine(m, m + length, m, m) : QLine(m, m, m + length, m));
    painter.end();
    stamps.append(stamp);
    return stamps.last();
}

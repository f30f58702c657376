// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/titledaxis.h"

#include <QPainter>

namespace {

constexpr int titleFlags = Qt::TextDontClip | Qt::AlignCenter;

} // namespace

bool TitledAxis::Shape::operator==(const Shape &other) const
{
    return text == other.text && font == other.font && colour == other.colour && dpi == other.dpi
            && length == other.length && side == other.side && hints == other.hints;
}

TitledAxis::TitledAxis(QCPAxisRect *rect, AxisType type)
    : QCPAxis(rect, type)
{
}

int TitledAxis::titleHeight(QCPPainter *painter, const QFont &font)
{
    QPaintDevice *device = painter->device();
    const int dpi = device ? device->logicalDpiY() : 0;
    if (mLabel != measuredText || font != measuredFont || dpi != measuredDpi) {
        measuredText = mLabel;
        measuredFont = font;
        measuredDpi = dpi;
        // Measured as QCustomPlot measures it, with the painter's own metrics for the font.
        painter->save();
        painter->setFont(font);
        measuredHeight = painter->fontMetrics().boundingRect(0, 0, 0, 0, Qt::TextDontClip, mLabel).height();
        painter->restore();
    }
    return measuredHeight;
}

void TitledAxis::draw(QCPPainter *painter)
{
    // Exports draw everything afresh, as QCustomPlot does.
    if (mLabel.isEmpty() || painter->modes().testFlag(QCPPainter::pmVectorized)
        || painter->modes().testFlag(QCPPainter::pmNoCaching)) {
        titleBox = QRect();
        QCPAxis::draw(painter);
        return;
    }
    // The axis without its title; the room it leaves for the title is where the title goes.
    const QString title = mLabel;
    mLabel.clear();
    QCPAxis::draw(painter);
    mLabel = title;

    const int height = titleHeight(painter, getLabelFont());
    const QRect rect = mAxisPainter->axisRect;
    const QRect room = mAxisPainter->labelSelectionBox();
    // The anchor QCustomPlot turns the title's box about (sides) or puts its top left at.
    QPoint at;
    switch (mAxisType) {
    case atLeft:
        at = QPoint(room.left() - height, rect.bottom());
        titleBox.setCoords(room.left() - height, rect.top(), room.left(), rect.bottom());
        break;
    case atRight:
        at = QPoint(room.left() + height, rect.bottom() - rect.height());
        titleBox.setCoords(room.left(), rect.top(), room.left() + height, rect.bottom());
        break;
    case atTop:
        at = QPoint(rect.left(), room.bottom() - height);
        titleBox.setCoords(rect.left(), room.bottom() - height, rect.right(), room.bottom());
        break;
    case atBottom:
        at = QPoint(rect.left(), room.top());
        titleBox.setCoords(rect.left(), room.top(), rect.right(), room.top() + height);
        break;
    }
    drawTitle(painter, at, height);
}

void TitledAxis::paintTitle(QPainter *painter, const QPoint &at, int height) const
{
    const QRect rect = mAxisPainter->axisRect;
    const bool upright = mAxisType == atLeft || mAxisType == atRight;
    const QTransform before = painter->transform();
    painter->setFont(getLabelFont());
    painter->setPen(QPen(getLabelColor()));
    painter->translate(at);
    if (upright)
        painter->rotate(mAxisType == atLeft ? -90 : 90);
    painter->drawText(0, 0, upright ? rect.height() : rect.width(), height, titleFlags, mLabel);
    painter->setTransform(before);
}

void TitledAxis::drawTitle(QCPPainter *painter, const QPoint &at, int height)
{
    // The pixels are kept only where moving them by whole pixels gives the same picture.
    const QTransform transform = painter->transform();
    const bool wholePixels = transform.type() <= QTransform::TxTranslate && transform.dx() == qRound(transform.dx())
            && transform.dy() == qRound(transform.dy());
    QPaintDevice *device = painter->device();
    if (!wholePixels || !device || device->devicePixelRatioF() != 1.0) {
        paintTitle(painter, at, height);
        return;
    }

    const QRect rect = mAxisPainter->axisRect;
    const bool upright = mAxisType == atLeft || mAxisType == atRight;
    Shape shape;
    shape.text = mLabel;
    shape.font = getLabelFont();
    shape.colour = getLabelColor();
    shape.dpi = device->logicalDpiY();
    shape.length = upright ? rect.height() : rect.width();
    shape.side = mAxisType;
    shape.hints = painter->renderHints();
    if (cached.isNull() || !(shape == cachedShape)) {
        // Where the text can reach: its box, or more for a text longer than the axis, and a few
        // pixels for glyphs that stand out of their box.
        const QRect box(0, 0, shape.length, height);
        const QRect text = QFontMetrics(shape.font, device).boundingRect(box, titleFlags, mLabel);
        QTransform turn;
        if (upright)
            turn.rotate(mAxisType == atLeft ? -90 : 90);
        const QRect reach = turn.mapRect(box.united(text).adjusted(-4, -4, 4, 4));
        cached = QImage(reach.size(), QImage::Format_ARGB32_Premultiplied);
        // Laid out at the resolution of the buffer it is drawn on.
        cached.setDotsPerMeterX(qRound(device->logicalDpiX() / 0.0254));
        cached.setDotsPerMeterY(qRound(device->logicalDpiY() / 0.0254));
        cached.fill(Qt::transparent);
        QPainter on(&cached);
        on.setRenderHints(shape.hints);
        paintTitle(&on, -reach.topLeft(), height);
        cachedAt = reach.topLeft();
        cachedShape = shape;
    }
    painter->drawImage(at + cachedAt, cached);
}

double TitledAxis::selectTest(const QPointF &pos, bool onlySelectable, QVariant *details) const
{
    const double distance = QCPAxis::selectTest(pos, onlySelectable, details);
    if (distance >= 0 || !mParentPlot || titleBox.isNull() || !titleBox.contains(pos.toPoint()))
        return distance;
    if (onlySelectable && !mSelectableParts.testFlag(spAxisLabel))
        return -1;
    if (details)
        details->setValue(spAxisLabel);
    return mParentPlot->selectionTolerance() * 0.99;
}

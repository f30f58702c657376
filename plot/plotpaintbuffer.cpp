// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plotpaintbuffer.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

// Holds painted pixels in an image and blends or copies them to the screen. A pass runs clear(),
// startPainting(), donePainting() and later draw(). With an area set beforehand, the first two
// work on the scratch image and donePainting() copies the result back. Painting without an area
// discards the tile notes, and the next draw() of a transparent buffer rebuilds them.
PlotPaintBuffer::PlotPaintBuffer(const QSize &size, double devicePixelRatio)
    : QCPAbstractPaintBuffer(size, devicePixelRatio)
{
    reallocateBuffer();
}

void PlotPaintBuffer::setBase(const QColor &colour)
{
    // Translucent colours become the invalid colour, so that base.isValid() alone tells whether
    // the buffer is opaque.
    const QColor wanted = colour.isValid() && colour.alpha() == 255 ? colour : QColor();
    if (wanted == base)
        return;
    // Going from one opaque colour to another keeps the image and its format, and only a repaint
    // is needed.
    const bool formatChanges = wanted.isValid() != base.isValid();
    base = wanted;
    if (formatChanges)
        reallocateBuffer();
    else
        setInvalidated();
}

void PlotPaintBuffer::setArea(const QRect &a)
{
    area = isOpaque() ? QRect() : a;
    const QRect limit = deviceArea();
    if (limit.isEmpty())
        return;
    // Lines that leave the scratch image are cut at its edge; the margin keeps those cuts away
    // from the pixels that are copied.
    constexpr int margin = 32;
    // An area over pixels 100 to 149 is covered from 68 to 181; at the image's edge the margin is
    // cut off.
    const QRect covered = limit.adjusted(-margin, -margin, margin, margin) & image.rect();
    scratchOrigin = covered.topLeft();
    // The scratch image only grows, so areas of varying size do not allocate each time.
    if (scratch.width() < covered.width() || scratch.height() < covered.height()) {
        scratch = QImage(covered.size().expandedTo(scratch.size()), image.format());
        scratch.setDevicePixelRatio(image.devicePixelRatio());
    }
}

QRect PlotPaintBuffer::deviceArea() const
{
    if (area.isEmpty())
        return QRect();
    // Rounded outwards to whole pixels: at ratio 1.5, x 3 with width 5 spans 4.5 to 12 and takes
    // pixels 4 to 11.
    const QRectF scaled(QPointF(area.topLeft()) * mDevicePixelRatio, QSizeF(area.size()) * mDevicePixelRatio);
    return scaled.toAlignedRect() & image.rect();
}

QCPPainter *PlotPaintBuffer::startPainting()
{
    if (area.isEmpty())
        return new QCPPainter(&image);
    auto *painter = new QCPPainter(&scratch);
    // The painter works in plot units, so the pixel origin is divided by the ratio: 64 pixels at
    // ratio 2 shift by 32.
    painter->translate(-QPointF(scratchOrigin) / mDevicePixelRatio);
    return painter;
}

void PlotPaintBuffer::donePainting()
{
    const QRect limit = deviceArea();
    if (limit.isEmpty()) {
        tilesKnown = false;
        return;
    }
    const int bytes = limit.width() * 4;
    // Both images share one format of 4 bytes a pixel, so rows can be copied raw.
    const int from = (limit.left() - scratchOrigin.x()) * 4;
    for (int y = limit.top(); y <= limit.bottom(); ++y)
        std::memcpy(image.scanLine(y) + limit.left() * 4, scratch.constScanLine(y - scratchOrigin.y()) + from,
                    size_t(bytes));
    // While the tiles are unknown this can wait, as draw() will look at them all.
    if (tilesKnown)
        noteTiles(limit, false);
}

void PlotPaintBuffer::noteTiles(const QRect &pixels, bool exact) const
{
    // Exact: the tiles are looked at whole and marked as they are. Otherwise only the pixels given
    // are looked at, and a tile that reaches beyond them is only ever marked used.
    const QRect span = pixels & image.rect();
    if (span.isEmpty())
        return;
    for (int row = span.top() / tileSize; row <= span.bottom() / tileSize; ++row) {
        for (int column = span.left() / tileSize; column <= span.right() / tileSize; ++column) {
            const QRect tile(column * tileSize, row * tileSize, tileSize, tileSize);
            const QRect look = (exact ? tile : tile & span) & image.rect();
            // Compared with the tile as cut by the image: in a width of 100, the last tile is
            // whole with just pixels 96 to 99.
            const bool whole = look == (tile & image.rect());
            bool used = false;
            for (int y = look.top(); y <= look.bottom() && !used; ++y) {
                const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y)) + look.left();
                // Premultiplied, a fully transparent pixel is 0 in all its channels.
                used = std::any_of(line, line + look.width(), [](QRgb pixel) { return pixel != 0; });
            }
            quint8 &mark = tiles[row * tileColumns + column];
            if (used || whole)
                mark = used ? 1 : 0;
        }
    }
}

void PlotPaintBuffer::draw(QCPPainter *painter) const
{
    if (!painter || !painter->isActive())
        return;
    if (isOpaque()) {
        painter->drawImage(0, 0, image);
        return;
    }
    if (!tilesKnown) {
        noteTiles(image.rect(), true);
        tilesKnown = true;
    }
    // Runs of used tiles in each row of tiles; a transparent pixel blended changes nothing.
    const QRect clip = painter->hasClipping() ? painter->clipBoundingRect().toAlignedRect() : QRect();
    for (int row = 0; row < tileRows; ++row) {
        int column = 0;
        while (column < tileColumns) {
            if (!tileUsed(column, row)) {
                ++column;
                continue;
            }
            const int first = column;
            while (column < tileColumns && tileUsed(column, row))
                ++column;
            // Used columns 2 and 3 make one run, drawn in a single call from pixel 64 to 127.
            const QRect source =
                    QRect(first * tileSize, row * tileSize, (column - first) * tileSize, tileSize) & image.rect();
            const QRectF target(QPointF(source.topLeft()) / mDevicePixelRatio,
                                QSizeF(source.size()) / mDevicePixelRatio);
            // An empty clip rules nothing out, so each run is then drawn.
            if (clip.isEmpty() || target.intersects(clip))
                painter->drawImage(target, image, source);
        }
    }
}

void PlotPaintBuffer::clear(const QColor &colour)
{
    const QRect limit = deviceArea();
    if (limit.isEmpty()) {
        image.fill(isOpaque() ? base : colour);
        tilesKnown = false;
        return;
    }
    // The fill writes raw pixels past the painter, so the colour must be premultiplied here. It
    // replaces old pixels instead of blending; those in the margin stay, as they are not copied.
    const QRgb pixel = qPremultiply(colour.rgba());
    const int from = limit.left() - scratchOrigin.x();
    for (int y = limit.top(); y <= limit.bottom(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(scratch.scanLine(y - scratchOrigin.y()));
        std::fill(line + from, line + from + limit.width(), pixel);
    }
}

void PlotPaintBuffer::reallocateBuffer()
{
    setInvalidated();
    const QImage::Format format = isOpaque() ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    if (qFuzzyCompare(1.0, mDevicePixelRatio)) {
        image = QImage(mSize, format);
    } else {
        image = QImage(mSize * mDevicePixelRatio, format);
        image.setDevicePixelRatio(mDevicePixelRatio);
    }
    // Format and ratio may have changed, so setArea() must make a new scratch image.
    scratch = QImage();
    // Rounded up, so that a partial tile counts: 100 pixels give 4 columns.
    tileColumns = (image.width() + tileSize - 1) / tileSize;
    tileRows = (image.height() + tileSize - 1) / tileSize;
    tiles.fill(1, tileColumns * tileRows);
    tilesKnown = false;
}

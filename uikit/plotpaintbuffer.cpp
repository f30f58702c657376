/*
 * Holds a plot layer's pixels in a QImage. With an area set, clear() and the painter work on the
 * scratch image and donePainting() copies the area's rows over; without one, both work on the
 * image itself. The area therefore has to be set before clear() and stay the same until
 * donePainting().
 */
#include "plotpaintbuffer.h"

#include <QPainter>

#include <cstring>

PlotPaintBuffer::PlotPaintBuffer(const QSize &size, double devicePixelRatio)
    : QCPAbstractPaintBuffer(size, devicePixelRatio)
{
    reallocateBuffer();
}

void PlotPaintBuffer::setBase(const QColor &colour)
{
    // Invalid and translucent colours both become the invalid colour, so a change from one to the
    // other returns early.
    const QColor wanted = colour.isValid() && colour.alpha() == 255 ? colour : QColor();
    if (wanted == base)
        return;
    // Opaque and transparent buffers differ in pixel format, so crossing over needs a new image;
    // another opaque colour only needs the content drawn again.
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
    // reallocateBuffer() drops the scratch image, so the sizes differ and it is made anew when an
    // area is next set.
    if (!area.isEmpty() && scratch.size() != image.size()) {
        scratch = QImage(image.size(), image.format());
        scratch.setDevicePixelRatio(image.devicePixelRatio());
    }
}

QRect PlotPaintBuffer::deviceArea() const
{
    if (area.isEmpty())
        return QRect();
    const QRectF scaled(QPointF(area.topLeft()) * mDevicePixelRatio,
                        QSizeF(area.size()) * mDevicePixelRatio);
    // Rounds outwards to take in partly covered pixels: at ratio 1.5, x 1 and width 3 span 1.5 to
    // 6, which gives columns 1 to 5. The intersection keeps the row copies inside the image.
    return scaled.toAlignedRect() & image.rect();
}

QCPPainter *PlotPaintBuffer::startPainting()
{
    return new QCPPainter(area.isEmpty() ? &image : &scratch);
}

void PlotPaintBuffer::donePainting()
{
    const QRect limit = deviceArea();
    if (limit.isEmpty())
        return;
    const int bytes = limit.width() * 4;
    for (int y = limit.top(); y <= limit.bottom(); ++y)
        std::memcpy(image.scanLine(y) + limit.left() * 4, scratch.constScanLine(y) + limit.left() * 4, size_t(bytes));
}

void PlotPaintBuffer::draw(QCPPainter *painter) const
{
    if (painter && painter->isActive())
        painter->drawImage(0, 0, image);
}

void PlotPaintBuffer::clear(const QColor &colour)
{
    const QRect limit = deviceArea();
    if (limit.isEmpty()) {
        image.fill(isOpaque() ? base : colour);
        return;
    }
    // Pixels are written raw, so they must already be premultiplied as the format stores them:
    // 0x80FFFFFF becomes 0x80808080.
    const QRgb pixel = qPremultiply(colour.rgba());
    for (int y = limit.top(); y <= limit.bottom(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(scratch.scanLine(y));
        std::fill(line + limit.left(), line + limit.left() + limit.width(), pixel);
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
    scratch = QImage();
}

#ifndef PLOTPAINTBUFFER_H
#define PLOTPAINTBUFFER_H

#include <QColor>
#include <QImage>
#include <QRect>

#include <qcustomplot.h>

// A plot's paint buffer held as an image. The bottom buffer is opaque: filled with the plot's
// background, it is copied to the screen instead of blended over a second fill. A buffer can be
// limited to an area, so that a layer is cleared and drawn again only there: it is drawn into a
// scratch image without any clip of ours (a clipped line is rasterised a little differently) and
// only the area is copied, so the pixels are those a whole redraw gives.
class PlotPaintBuffer : public QCPAbstractPaintBuffer
{
public:
    PlotPaintBuffer(const QSize &size, double devicePixelRatio);

    // An opaque colour makes the buffer opaque and is what it is cleared to; an invalid or
    // translucent one makes it an ordinary transparent buffer.
    void setBase(const QColor &colour);
    bool isOpaque() const { return base.isValid(); }

    // Limits clearing and painting to this area of the plot, in its own coordinates; an empty
    // area lifts the limit. Only for a transparent buffer.
    void setArea(const QRect &area);
    QRect limitedTo() const { return area; }

    QCPPainter *startPainting() override;
    void donePainting() override;
    void draw(QCPPainter *painter) const override;
    void clear(const QColor &colour) override;

protected:
    void reallocateBuffer() override;

private:
    QRect deviceArea() const;

    QImage image;
    QImage scratch;
    QColor base;
    QRect area;
};

#endif // PLOTPAINTBUFFER_H

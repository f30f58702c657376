// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PLOTPAINTBUFFER_H
#define PLOTPAINTBUFFER_H

#include <QColor>
#include <QImage>
#include <QRect>
#include <QVector>

#include <qcustomplot.h>

// A plot's paint buffer held as an image. The bottom buffer is opaque: filled with the plot's
// background, it is copied to the screen instead of blended over a second fill. A buffer can be
// limited to an area, so that a layer is cleared and drawn again only there: it is drawn into a
// scratch image without any clip of ours (a clipped line is rasterised a little differently) and
// only the area is copied, so the pixels are those a whole redraw gives. The scratch image covers
// only the area and a margin around it, shifted by whole pixels. A transparent buffer keeps note of which tiles hold anything,
// and only those are blended onto the screen: a layer of a curve or of axes is mostly empty.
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
    static constexpr int tileSize = 32; // pixels of the image

    QRect deviceArea() const;
    void noteTiles(const QRect &pixels, bool exact) const;
    bool tileUsed(int column, int row) const { return tiles.at(row * tileColumns + column) != 0; }

    QImage image;
    QImage scratch;
    QPoint scratchOrigin; // where the scratch image's top left lies in the buffer, in pixels
    QColor base;
    QRect area;
    // Non-zero for a tile that may hold a pixel that is not fully transparent. Worked out when
    // drawn after the whole buffer was painted, and for the tiles of an area as it is copied.
    mutable QVector<quint8> tiles;
    mutable bool tilesKnown = false;
    int tileColumns = 0;
    int tileRows = 0;
};

#endif // PLOTPAINTBUFFER_H

// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef STAMPEDGRID_H
#define STAMPEDGRID_H

#include <QImage>
#include <QLine>
#include <QPen>
#include <QPointer>
#include <QVector>

#include <qcustomplot.h>

// Draws an axis' grid as its QCPGrid does, line for line, but copies each line from a kept
// picture of it instead of stroking it afresh, at every picture of a scrolling plot (see
// docs/performance.md). Smoothed lines, translucent pens and vector or uncached output (PDF, SVG, exports) are drawn
// as QCPGrid draws them. The QCPGrid keeps its settings and is what the program sets; it only
// moves to a hidden layer.
class StampedGrid : public QCPLayerable
{
    Q_OBJECT

public:
    StampedGrid(QCPGrid *grid, QCPAxis *axis);

    // Takes over every grid of the plot's axes, each in its place among its layer's layerables.
    static void install(QCustomPlot *plot);

    // Lines copied from a kept picture at the last drawing.
    int stampedLines() const { return stamped; }

protected:
    void applyDefaultAntialiasingHint(QCPPainter *painter) const override;
    void draw(QCPPainter *painter) override;

private:
    struct Stamp
    {
        QPen pen;
        bool across = false; // a line up the plot, for an axis along it
        int length = 0;
        QImage image;
    };

    void setHint(QCPPainter *painter, bool local, QCP::AntialiasedElement element) const;
    // copy: whether the painter's state lets the line be copied (see stampable).
    void drawLine(QCPPainter *painter, double pixel, const QRect &rect, bool across, bool copy);
    bool stampable(const QCPPainter *painter) const;
    const Stamp &stampFor(const QPen &pen, bool across, int length);

    QPointer<QCPGrid> grid;
    QPointer<QCPAxis> axis;
    QVector<Stamp> stamps;
    QVector<double> ticks; // scratch for the sub ticks' generation
    QVector<double> subTicks;
    int stamped = 0;
};

#endif // STAMPEDGRID_H

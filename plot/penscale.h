// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PENSCALE_H
#define PENSCALE_H

#include <QHash>
#include <QObject>
#include <QPen>
#include <QPointer>

class QCPGraph;
class QCPGrid;
class QCustomPlot;

// Plot lines at a screen scale other than 1. A grid line a pixel and a half wide comes out one or
// two device pixels wide depending on where it falls, and a curve of width 1 is drawn one device
// pixel wide while the grid scales: grid pens become cosmetic with a whole number of device pixels,
// and a curve is never thinner than the grid. At scale 1 the pens stay as the program set them.
// The program's pens are kept and the rule applied again when the plot changes screens.
class PenScale : public QObject
{
    Q_OBJECT

public:
    static PenScale *install(QCustomPlot *plot);

    // Device pixels of a grid line drawn with `pen` at `ratio`: whole, at least 1.
    static int gridPixels(const QPen &pen, double ratio);
    static QPen gridPen(const QPen &pen, double ratio);
    static QPen curvePen(const QPen &pen, double ratio, int gridPixels);

    // Takes the graphs' pens as they are now as the program's (after a change of colour, say)
    // and applies the rule with the plot's current scale.
    void apply();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit PenScale(QCustomPlot *plot);
    QPen designedPen(QCPGraph *graph);

    struct GridPens
    {
        QPen pen, subGrid, zeroLine;
    };

    QPointer<QCustomPlot> plot;
    double appliedRatio = 1;
    QHash<QCPGrid *, GridPens> grids;
    // The program's pen of each graph, and the pen this class gave it.
    QHash<QCPGraph *, QPair<QPen, QPen>> graphs;
};

#endif // PENSCALE_H

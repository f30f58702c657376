// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PLOTFRAME_H
#define PLOTFRAME_H

#include <functional>

class QCPAxis;
class QCustomPlot;

// The frame both programs' plots are built in, in the manner of QCPAxisRect::setupFullAxesBox:
// the four edge axes drawn as a box with a grid and no tick labels, the top and right ones
// following the bottom and left ones. The data's own axes are added inside the rect and lead the
// box with follow().
class PlotFrame
{
public:
    // `installTicker` gives each edge axis the ticker its grid is drawn by.
    static void setUpBox(QCustomPlot *plot, const std::function<void(QCPAxis *)> &installTicker);
    // `follower` takes every range `leader` gets.
    static void follow(QCPAxis *leader, QCPAxis *follower);
    // Axes and plottables selectable, drag and zoom on; no axis chosen yet (see AxisSelection).
    static void setUpSelection(QCustomPlot *plot);
};

#endif // PLOTFRAME_H

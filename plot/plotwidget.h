// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PLOTWIDGET_H
#define PLOTWIDGET_H

#include <qcustomplot.h>

class PlotLayer;

// The windows' plot. It draws the same pictures as QCustomPlot for less: the bottom paint buffer
// is opaque and copied to the screen, and a layer of its own can be drawn again in part, so that a
// few new points cost a narrow strip instead of the whole widget.
class PlotWidget : public QCustomPlot
{
    Q_OBJECT

public:
    explicit PlotWidget(QWidget *parent = nullptr);

    // A layer with a buffer of its own, right above `below`, that redrawLayerArea can draw in part.
    PlotLayer *addPartLayer(const QString &name, QCPLayer *below);
    // Draws the layer again inside `area` only and asks for that area to be shown. False when
    // the change can only be shown by a whole replot (a layer not made by addPartLayer, buffers
    // awaiting a replot), which is then the caller's to ask for.
    bool redrawLayerArea(QCPLayer *layer, const QRect &area);

    // Unbuffered, the plot is drawn straight onto the window at each paint instead of into its
    // buffers at each replot: for a plot that changes whole at every picture, this saves copying
    // the whole picture once more. Replots that QCustomPlot makes itself (a drag, a zoom, a
    // resize) still go through the buffers, and are shown the same way.
    void setUnbuffered(bool unbuffered);
    bool isUnbuffered() const { return unbuffered; }
    // Shows the plot's current state at the next paint: a replot, or only the paint when unbuffered.
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void useOwnBuffers();
    int buffersNeeded() const;
    QColor opaqueBackground() const;
    bool baseIsOpaque() const;

    bool unbuffered = false;
};

#endif // PLOTWIDGET_H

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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void useOwnBuffers();
    int buffersNeeded() const;
    QColor opaqueBackground() const;
    bool baseIsOpaque() const;
};

#endif // PLOTWIDGET_H

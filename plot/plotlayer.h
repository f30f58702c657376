// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PLOTLAYER_H
#define PLOTLAYER_H

#include <QSharedPointer>

#include <qcustomplot.h>

// A layer that its plot can draw again by itself, without the whole-widget update that
// QCPLayer::replot() asks for; PlotWidget uses it to show just the part that changed.
class PlotLayer : public QCPLayer
{
    Q_OBJECT

public:
    PlotLayer(QCustomPlot *plot, const QString &name);

    QSharedPointer<QCPAbstractPaintBuffer> buffer() const { return mPaintBuffer.toStrongRef(); }
    void drawToBuffer() { drawToPaintBuffer(); }
};

#endif // PLOTLAYER_H

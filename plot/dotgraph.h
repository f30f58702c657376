// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DOTGRAPH_H
#define DOTGRAPH_H

#include <QPixmap>

#include <vector>

#include <qcustomplot.h>

// A graph of small discs drawn as stamps: the disc is painted once and copied to every point
// instead of painting thousands of tiny ellipses (see docs/performance.md). Without smoothing a stamp is
// opaque, so a pixel that several points round to is stamped once. Other shapes, large discs,
// lines, a selection, vector output (PDF, SVG) and screens scaled by more than 1 are drawn as
// QCPGraph draws them.
class DotGraph : public QCPGraph
{
    Q_OBJECT

public:
    DotGraph(QCPAxis *keyAxis, QCPAxis *valueAxis);

protected:
    void draw(QCPPainter *painter) override;
    void drawScatterPlot(QCPPainter *painter, const QVector<QPointF> &scatters,
                         const QCPScatterStyle &style) const override;
    void getOptimizedScatterData(QVector<QCPGraphData> *scatterData, QCPGraphDataContainer::const_iterator begin,
                                 QCPGraphDataContainer::const_iterator end) const override;

private:
    bool stampable(const QCPPainter *painter, const QCPScatterStyle &style) const;
    void makeStamp(const QCPScatterStyle &style) const;
    QRect stampCentres() const;

    // The stamp for the last pen, brush and size it was made for.
    mutable QPixmap stamp;
    mutable QPen stampPen;
    mutable QBrush stampBrush;
    mutable double stampSize = 0;
    mutable bool stampAntialiased = false;
    // Points handed to the last picture, to size the next one's list at once.
    mutable int lastScatterCount = 0;
    // One bit per pixel a stamp can be centred on, cleared at every picture.
    std::vector<quint64> stamped;
};

#endif // DOTGRAPH_H

#ifndef DOTGRAPH_H
#define DOTGRAPH_H

#include <QPixmap>

#include <qcustomplot.h>

// A graph of small discs drawn as stamps: the disc is painted once and copied to every point,
// which costs a fraction of painting thousands of tiny ellipses. Other shapes, large discs and
// vector output (PDF, SVG) are drawn as QCPGraph draws them.
class DotGraph : public QCPGraph
{
    Q_OBJECT

public:
    DotGraph(QCPAxis *keyAxis, QCPAxis *valueAxis);

protected:
    void drawScatterPlot(QCPPainter *painter, const QVector<QPointF> &scatters,
                         const QCPScatterStyle &style) const override;
    void getOptimizedScatterData(QVector<QCPGraphData> *scatterData, QCPGraphDataContainer::const_iterator begin,
                                 QCPGraphDataContainer::const_iterator end) const override;

private:
    // The stamp for the last pen, brush and size it was made for.
    mutable QPixmap stamp;
    mutable QPen stampPen;
    mutable QBrush stampBrush;
    mutable double stampSize = 0;
    mutable bool stampAntialiased = false;
    // Points handed to the last picture, to size the next one's list at once.
    mutable int lastScatterCount = 0;
};

#endif // DOTGRAPH_H

// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef VALUEREADOUT_H
#define VALUEREADOUT_H

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <functional>

class QCPGraph;
class QCustomPlot;
class QMouseEvent;

// Shows the value of the point under the mouse in a small tip: the nearest point of a shown graph
// within reachPx of the pointer. It works only while the mouse moves over the plot, so an idle
// readout costs nothing while data arrives. GUI thread only.
class ValueReadout : public QObject
{
    Q_OBJECT

public:
    static constexpr double reachPx = 8;

    struct Point
    {
        QCPGraph *graph = nullptr;
        int index = -1; // in the graph's data
        double key = 0;
        double value = 0;
    };
    // The tip's text for a point; the window knows its units and what a key means.
    using Describe = std::function<QString(const Point &point)>;

    ValueReadout(QCustomPlot *plot, Describe describe, QObject *parent = nullptr);

    // The nearest point within reach of `pos` (plot coordinates); false when there is none.
    bool pointAt(const QPointF &pos, Point *point) const;
    // What the tip shows now; empty while it is hidden.
    QString text() const { return shown; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void moved(QMouseEvent *event);
    void hide();

    QPointer<QCustomPlot> plot;
    Describe describe;
    QString shown;
};

#endif // VALUEREADOUT_H

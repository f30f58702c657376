// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef HEIGHTPLOT_H
#define HEIGHTPLOT_H

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include "plot/valuereadout.h"

class PlotControl;
class PlotWidget;
class QCPAxis;
class QCPGraph;
class QPoint;
class ReplotThrottle;
class SweepStore;

// viewer's height plot: the curve of the current sweep on its own part layer, the value axis the
// operator may drag and zoom, pause and the other plot controls, the value readout and the plot's
// menu. It draws from the session's store, which the CSV export reads too; only its clear action
// empties it.
// GUI thread only.
class HeightPlot : public QObject
{
    Q_OBJECT

public:
    HeightPlot(PlotWidget *plot, ReplotThrottle *scheduler, SweepStore &sweeps, QObject *parent = nullptr);

    // Draws a record the session has filed at `key`, unless the plot is paused.
    void showHeight(double key, float value, bool sweepEnded);
    // Empties the curve, as in a new window (the session empties the sweeps); no picture is asked
    // for.
    void reset();

    PlotControl *plotControls() const { return plotControl; }
    // The value, record and time of the point under the mouse.
    ValueReadout *readout() const { return valueReadout; }
    // The readout's text for a point of the curve.
    QString describePoint(const ValueReadout::Point &point) const;
    QCPAxis *axisKey() const;

signals:
    void logLine(QString line);

public slots:
    void on_selectionChanged();
    // Empties the sweeps the plot shows and keeps for CSV; the link and decoder go on.
    void clearPlot();

private slots:
    void applyPause(bool paused);

private:
    void addPlotPoint(int graph, double key, float value, bool sweepEnded);
    void setupPlot();
    void setupKeyAxis(QCPAxis *axis, float lower, float size);
    void setupValueAxis(float lower, float size, QCPAxis *axis, const QColor &color, const QString &label);
    // The part of the plot the curve between two keys can touch, in the plot's pixels.
    QRect stripBetween(QCPAxis *keyAxis, double fromKey, double toKey) const;
    void syncAxisSelection(QCPAxis *axis, bool keep);

    PlotWidget *plot = nullptr;
    ReplotThrottle *scheduler = nullptr;
    SweepStore &sweeps;
    QPointer<QCPGraph> graphHeight[1];
    QCPAxis *axisHeight = nullptr;
    QColor plotColor;
    QString axisHeightLabel;
    PlotControl *plotControl = nullptr;
    ValueReadout *valueReadout = nullptr;
};

#endif // HEIGHTPLOT_H

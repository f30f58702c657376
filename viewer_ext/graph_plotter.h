// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef GRAPH_PLOTTER_H
#define GRAPH_PLOTTER_H

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

#include "viewer_ext/graphstore.h"

class QCustomPlot;
class QCPAxis;
class QCPGraph;
class QCPRange;
class PlotControl;
class ReplotThrottle;
class ValueReadout;
class PenScale;

// Controller of the window's time plot: 20 graph slots, each with its own value axis and colour,
// and a scrolling 20-second time window. It draws from its point store, which the graph files and
// the CSV export read. Every operation runs in the GUI thread.
class graph_plotter : public QObject
{
    Q_OBJECT

public:
    static constexpr int graphCount = GraphStore::slotCount;
    static constexpr double windowSeconds = 20.0;

    // Milliseconds since the epoch; replaceable so that time-dependent behaviour can be tested and
    // a replay can stamp points with the recorded times.
    using Clock = std::function<qint64()>;

    explicit graph_plotter(QObject *parent = nullptr);
    ~graph_plotter() override;

    // With the window's picture scheduler, or one of its own.
    void SetPlot(QCustomPlot *plot, ReplotThrottle *pictures = nullptr);
    void AddPoint(int index, double timeMs, double value);
    void AddPointAtKey(int index, double key, double value);
    void ResetGraphs();
    // The same with the new time base given: the time of the record that starts the plot over.
    void resetGraphsAt(qint64 timeMs);
    void ClearGraph(int index);
    // Empties every slot and what the plot shows, graph files untouched; the points dropped.
    qint64 clearPlot();
    void SetGraphColor(int index, QColor colour);
    QColor GraphColor(int index) const;
    void SyncAxisSelection(QCPAxis *axis, bool keep);

    void setClock(Clock clock);
    // Draws from, and files the points it is given in, a store kept elsewhere: the window's
    // session. Call before SetPlot.
    void useStore(GraphStore *store);
    qint64 now() const;
    qint64 timeBase() const { return points->timeBase(); }

    const GraphStore &store() const { return *points; }
    const QVector<double> &keys(int index) const { return points->keys(index); }
    const QVector<double> &values(int index) const { return points->values(index); }
    // Points held in all slots together.
    qint64 pointCount() const { return points->pointCount(); }
    QCPAxis *timeAxis() const { return keyAxis; }
    QCPAxis *valueAxis(int index) const;
    QCPGraph *graph(int index) const;
    // Paces the redraws; the window shows its label and table with the same pictures.
    ReplotThrottle *pictures() const { return scheduler; }
    // Pause, fit, reset view and pictures. A click on the time axis pauses too: one paused state.
    PlotControl *control() const { return plotControl; }
    // The value and time of the point under the mouse.
    ValueReadout *readout() const { return valueReadout; }
    // The view stands still; points are stored all the same.
    bool paused() const;

    // Outcome of the last on_saveGraphsToFile: the two file names, and whether both were written whole.
    QStringList lastSaveFiles() const { return savedFiles; }
    bool lastSaveOk() const { return savedWhole; }

signals:
    // One line for the log pane about each save and each load.
    void appendLog(QString s);

public slots:
    void SetVisibleGraph(int index, bool visible);
    void SetVisibleGraphOnly(int index, bool visible);
    void GraphsReplot();
    void on_saveGraphsToFile(QString s_header);
    void on_loadGraphsFromFile(QString f_name);

private slots:
    void _selectionChanged();

private:
    void InitPlot();
    bool usable(int index, const char *operation) const;
    void requestReplot();
    void onPausedChanged(bool paused);
    void onViewReset();
    QCPRange liveTimeRange() const;
    void setupValueAxis(QCPAxis *axis, const QColor &colour);
    void showSeries(int index);
    static void showValueAxis(QCPAxis *axis, bool visible);
    QString describePoint(QCPGraph *graph, double key, double value) const;

    QCustomPlot *plot = nullptr;
    QPointer<QCPGraph> graphs[graphCount];
    QCPAxis *axes[graphCount] = {};
    // Its own store, unless the window's session lends one (useStore).
    GraphStore ownPoints;
    GraphStore *points = &ownPoints;

    QCPAxis *keyAxis = nullptr;
    Clock clock;
    ReplotThrottle *scheduler = nullptr;
    PlotControl *plotControl = nullptr;
    ValueReadout *valueReadout = nullptr;
    PenScale *penScale = nullptr;
    // The pause came from selecting the time axis, so deselecting it ends the pause.
    bool pausedByAxis = false;
    // A reset during the pause emptied the store; the graphs keep showing the frozen points
    // until the pause ends.
    bool resetWhilePaused = false;
    double pausedLower = 0;
    double pausedUpper = windowSeconds;
    QStringList savedFiles;
    bool savedWhole = false;
};

#endif // GRAPH_PLOTTER_H

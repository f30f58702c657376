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

#include "graphstore.h"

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
    void AddPoint(int index, double time_ms, double value);
    void AddPointAtKey(int index, double key, double value);
    void ResetGraphs();
    // The same, with the plot's new start at `timeMs` instead of now.
    void ResetGraphsAt(qint64 timeMs);
    void ClearGraph(int index);
    // Empties every slot and what the plot shows, graph files untouched; the points dropped.
    qint64 ClearPlot();
    void SetGraphColor(int index, QColor colour);
    QColor GraphColor(int index) const;
    void SyncAxisSelection(QCPAxis *axis, bool keep);

    void setClock(Clock clock);
    qint64 now() const;
    qint64 TimeBase() const { return store.TimeBase(); }

    const GraphStore &Store() const { return store; }
    const QVector<double> &Keys(int index) const { return store.Keys(index); }
    const QVector<double> &Values(int index) const { return store.Values(index); }
    // Points held in all slots together.
    qint64 PointCount() const { return store.PointCount(); }
    QCPAxis *TimeAxis() const { return timeAxis; }
    QCPAxis *ValueAxis(int index) const;
    QCPGraph *Graph(int index) const;
    // Paces the redraws; the window shows its label and table with the same pictures.
    ReplotThrottle *Throttle() const { return throttle; }
    // Pause, fit, reset view and pictures. A click on the time axis pauses too: one paused state.
    PlotControl *Control() const { return control; }
    // The value and time of the point under the mouse.
    ValueReadout *Readout() const { return readout; }
    // The view stands still; points are stored all the same.
    bool Paused() const;

    // Outcome of the last on_saveGraphsToFile: the two file names, and whether both were written whole.
    QStringList LastSaveFiles() const { return lastSaveFiles; }
    bool LastSaveOk() const { return lastSaveOk; }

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
    GraphStore store;

    QCPAxis *timeAxis = nullptr;
    Clock clock;
    ReplotThrottle *throttle = nullptr;
    PlotControl *control = nullptr;
    ValueReadout *readout = nullptr;
    PenScale *penScale = nullptr;
    // The pause came from selecting the time axis, so deselecting it ends the pause.
    bool pausedByAxis = false;
    // A reset during the pause emptied the store; the graphs keep showing the frozen points
    // until the pause ends.
    bool resetWhilePaused = false;
    double pausedLower = 0;
    double pausedUpper = windowSeconds;
    QStringList lastSaveFiles;
    bool lastSaveOk = false;
};

#endif // GRAPH_PLOTTER_H

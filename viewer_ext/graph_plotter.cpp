// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph_plotter.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

#include <qcustomplot.h>

#include "axisselection.h"
#include "dotgraph.h"
#include "elapsedtimeticker.h"
#include "fixedsubtickticker.h"
#include "graphfile.h"
#include "penscale.h"
#include "plotcontrol.h"
#include "plotframe.h"
#include "plotwidget.h"
#include "replotthrottle.h"
#include "stampedgrid.h"
#include "titledaxis.h"
#include "valuereadout.h"

namespace {

const QColor graphColours[graph_plotter::graphCount] = {
        QColor(0, 0, 0),       QColor(0, 0, 255),     QColor(255, 0, 255), QColor(84, 84, 84),  QColor(0, 128, 0),
        QColor(0, 255, 0),     QColor(128, 0, 0),     QColor(0, 0, 128),   QColor(128, 128, 0), QColor(128, 0, 128),
        QColor(255, 0, 0),     QColor(192, 192, 192), QColor(0, 128, 128), QColor(255, 255, 0), QColor(0, 255, 255),
        QColor(153, 149, 140), QColor(255, 128, 0),   QColor(16, 28, 112), QColor(80, 140, 70), QColor(120, 110, 110),
};

} // namespace

graph_plotter::graph_plotter(QObject *parent)
    : QObject(parent)
    , clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

graph_plotter::~graph_plotter() = default;

void graph_plotter::setClock(Clock c)
{
    // An empty clock brings back the wall clock.
    if (!c)
        c = [] { return QDateTime::currentMSecsSinceEpoch(); };
    clock = std::move(c);
}

qint64 graph_plotter::now() const
{
    return clock();
}

bool graph_plotter::usable(int index, const char *operation) const
{
    if (!plot) {
        qWarning("graph_plotter::%s called before SetPlot", operation);
        return false;
    }
    if (index < 0 || index >= graphCount) {
        qWarning("graph_plotter::%s: slot %d is outside 0..%d", operation, index, graphCount - 1);
        return false;
    }
    return true;
}

void graph_plotter::SetPlot(QCustomPlot *p, ReplotThrottle *pictures)
{
    if (plot || !p) {
        qWarning("graph_plotter::SetPlot: a plot is set once, and must not be null");
        return;
    }
    plot = p;
    // The whole plot changes at every picture: drawn straight onto the window, it is not copied
    // from a buffer once more.
    if (auto *widget = qobject_cast<PlotWidget *>(plot))
        widget->setUnbuffered(true);
    throttle = pictures ? pictures : new ReplotThrottle(plot, this);
    InitPlot();

    control = new PlotControl(plot, this);
    throttle->pace(control);
    QList<QCPAxis *> valueAxes;
    for (QCPAxis *axis : axes)
        valueAxes.append(axis);
    control->setHomeAxes(valueAxes);
    connect(control, &PlotControl::pausedChanged, this, &graph_plotter::onPausedChanged);
    connect(control, &PlotControl::viewReset, this, &graph_plotter::onViewReset);
    connect(control, &PlotControl::logLine, this, &graph_plotter::appendLog);
    connect(control, &PlotControl::clearRequested, this, [this] { control->reportCleared(ClearPlot()); });
    readout = new ValueReadout(
            plot, [this](const ValueReadout::Point &p) { return describePoint(p.graph, p.key, p.value); }, this);
}

QString graph_plotter::describePoint(QCPGraph *graph, double key, double value) const
{
    int slot = 0;
    while (slot < graphCount && graphs[slot] != graph)
        ++slot;
    // Slot 1 is drawn against slot 0's axis, and its dots are distances like slot 0's.
    QString name = graph->valueAxis() ? graph->valueAxis()->label() : QString();
    if (slot == 1)
        name = tr("Объект, см");
    else if (name.isEmpty())
        name = tr("График %1").arg(slot);
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(store.TimeBase() + qint64(std::llround(key * 1000.0)));
    return tr("%1: %2\nВремя: %3")
            .arg(name, QString::number(value, 'g', 6), at.toString(QStringLiteral("HH:mm:ss.zzz")));
}

bool graph_plotter::Paused() const
{
    return control && control->isPaused();
}

QCPRange graph_plotter::liveTimeRange() const
{
    const double lower = qMax(0.0, double(now() - store.TimeBase()) / 1000.0 - windowSeconds);
    return QCPRange(lower, lower + windowSeconds);
}

void graph_plotter::onPausedChanged(bool paused)
{
    if (paused) {
        pausedLower = timeAxis->range().lower;
        pausedUpper = timeAxis->range().upper;
        return;
    }
    pausedByAxis = false;
    if (timeAxis->selectedParts() != QCPAxis::spNone) {
        // Resumed by key or menu while the time axis holds the view: let go of it.
        timeAxis->setSelectedParts(QCPAxis::spNone);
        AxisSelection::unbind(plot->axisRect());
    }
    if (resetWhilePaused) {
        resetWhilePaused = false;
        timeAxis->setRange(0, windowSeconds);
        for (int i = 0; i < graphCount; ++i)
            showSeries(i);
    }
    GraphsReplot();
}

void graph_plotter::onViewReset()
{
    // The time window goes back to where it stood when the pause began, or to the present.
    if (Paused())
        timeAxis->setRange(pausedLower, pausedUpper);
    else
        timeAxis->setRange(liveTimeRange());
}

void graph_plotter::setupValueAxis(QCPAxis *axis, const QColor &colour)
{
    axis->setLabelColor(colour);
    axis->setTickLabelColor(colour);
    const QPen pen(colour, 1, Qt::SolidLine);
    axis->setSubTickPen(pen);
    axis->setTickPen(pen);
    axis->setBasePen(pen);
}

void graph_plotter::showValueAxis(QCPAxis *axis, bool visible)
{
    // Every redraw lays out the ticks and labels of all 20 value axes, hidden or not; a hidden
    // axis without ticks, labels and grid is skipped. Its grid is not drawn either way.
    axis->setVisible(visible);
    axis->setTicks(visible);
    axis->setTickLabels(visible);
    axis->grid()->setVisible(visible);
}

void graph_plotter::InitPlot()
{
    store.Restart(now());

    PlotFrame::setUpBox(plot, [](QCPAxis *axis) {
        QSharedPointer<QCPAxisTicker> ticker(new QCPAxisTicker);
        ticker->setTickCount(9);
        axis->setTicker(ticker);
    });

    // Keys are seconds since the time base; rendered as UTC they read as elapsed time.
    QCPAxisRect *rect = plot->axisRect();
    timeAxis = rect->addAxis(QCPAxis::atBottom, new TitledAxis(rect, QCPAxis::atBottom));
    timeAxis->setPadding(10);
    timeAxis->setRange(0, windowSeconds);
    QSharedPointer<ElapsedTimeTicker> timeTicker(new ElapsedTimeTicker);
    timeTicker->setTickCount(9);
    timeAxis->setTicker(timeTicker);
    timeAxis->setTickLabelRotation(30);
    timeAxis->setVisible(true);
    PlotFrame::follow(timeAxis, plot->xAxis);
    emit timeAxis->rangeChanged(timeAxis->range());

    for (int i = 0; i < graphCount; ++i) {
        QCPAxis *axis = rect->addAxis(QCPAxis::atLeft, new TitledAxis(rect, QCPAxis::atLeft));
        axes[i] = axis;
        showValueAxis(axis, false);
        axis->setPadding(10);
        axis->setRange(0, 500);
        FixedSubTickTicker::install(axis, 9, 9);
        setupValueAxis(axis, graphColours[i]);

        // Slot 1 holds the objects' distances, the same quantity as slot 0; the window shows it
        // without an axis of its own, so it is drawn against axis 0 and follows its zoom.
        QCPAxis *drawnAgainst = i == 1 ? axes[0] : axis;
        // Slot 1 holds up to tens of thousands of dots in the window: they are stamped, not painted.
        QCPGraph *graph = i == 1 ? new DotGraph(timeAxis, drawnAgainst) : plot->addGraph(timeAxis, drawnAgainst);
        graphs[i] = graph;
        graph->setData(store.Keys(i), store.Values(i));
        graph->setPen(QPen(graphColours[i], 1, Qt::SolidLine));
        graph->setVisible(false);

        PlotFrame::follow(axis, plot->yAxis);
    }

    showValueAxis(axes[0], true);
    graphs[0]->setVisible(true);

    graphs[1]->setLineStyle(QCPGraph::lsNone);
    graphs[1]->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 2));
    // Smoothing the edge of a 2-px dot shows nothing but costs (see docs/performance.md).
    graphs[1]->setAntialiasedScatters(false);

    // The overlay (only ever an empty layer here) shares the one buffer: one copy less per picture.
    plot->layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
    // No legend is shown, but its items would still be measured at every redraw.
    plot->legend->clearItems();
    // The dotted sub grids are dozens of lines that every picture strokes again.
    StampedGrid::install(plot);
    penScale = PenScale::install(plot);

    axes[0]->setLabel(tr("Высота, см"));
    timeAxis->setLabel(tr("Время, чч:мм:сс"));
    axes[0]->setLabelColor(graphColours[0]);
    timeAxis->setLabelColor(graphColours[0]);

    PlotFrame::setUpSelection(plot);
    connect(plot, &QCustomPlot::selectionChangedByUser, this, &graph_plotter::_selectionChanged);
}

void graph_plotter::requestReplot()
{
    if (throttle)
        throttle->request();
}

void graph_plotter::AddPoint(int index, double time_ms, double value)
{
    AddPointAtKey(index, store.KeyAt(time_ms), value);
}

void graph_plotter::AddPointAtKey(int index, double key, double value)
{
    if (!plot) {
        qWarning("graph_plotter::AddPointAtKey called before SetPlot");
        return;
    }
    if (!store.AddPointAtKey(index, key, value))
        return;

    QCPGraph *graph = graphs[index];
    if (!graph || resetWhilePaused)
        return;
    // The first point after a reset or clear replaces what the graph still shows; later points
    // are appended, which costs the same however long the series is. A point without a finite
    // key has no place on the time axis and is kept in the store only.
    const bool finiteKey = std::isfinite(key);
    if (store.Count(index) == 1) {
        graph->data()->clear();
        if (finiteKey)
            graph->addData(key, value);
    } else if (finiteKey) {
        graph->addData(key, value);
    }
}

void graph_plotter::ResetGraphs()
{
    ResetGraphsAt(now());
}

void graph_plotter::ResetGraphsAt(qint64 timeMs)
{
    if (!plot) {
        qWarning("graph_plotter::ResetGraphs called before SetPlot");
        return;
    }
    store.Restart(timeMs);
    if (Paused()) {
        // The frozen view keeps its window and its points; both follow the store at the resume.
        resetWhilePaused = true;
        return;
    }
    timeAxis->setRange(0, windowSeconds);
    requestReplot();
}

qint64 graph_plotter::ClearPlot()
{
    if (!plot)
        return 0;
    const qint64 points = store.Clear();
    for (int i = 0; i < graphCount; ++i) {
        if (graphs[i])
            graphs[i]->data()->clear();
    }
    requestReplot();
    return points;
}

void graph_plotter::ClearGraph(int index)
{
    if (usable(index, "ClearGraph"))
        store.ClearSlot(index);
}

void graph_plotter::SetGraphColor(int index, QColor colour)
{
    if (!usable(index, "SetGraphColor"))
        return;
    setupValueAxis(axes[index], colour);
    if (graphs[index])
        graphs[index]->setPen(QPen(colour, 1, Qt::SolidLine));
    if (penScale)
        penScale->apply();
    requestReplot();
}

QColor graph_plotter::GraphColor(int index) const
{
    if (!usable(index, "GraphColor"))
        return QColor();
    return axes[index]->labelColor();
}

QCPAxis *graph_plotter::ValueAxis(int index) const
{
    return index >= 0 && index < graphCount ? axes[index] : nullptr;
}

QCPGraph *graph_plotter::Graph(int index) const
{
    return index >= 0 && index < graphCount ? graphs[index].data() : nullptr;
}

void graph_plotter::SetVisibleGraph(int index, bool visible)
{
    if (!usable(index, "SetVisibleGraph"))
        return;
    showValueAxis(axes[index], visible);
    if (graphs[index])
        graphs[index]->setVisible(visible);
    requestReplot();
}

void graph_plotter::SetVisibleGraphOnly(int index, bool visible)
{
    if (!usable(index, "SetVisibleGraphOnly"))
        return;
    if (graphs[index])
        graphs[index]->setVisible(visible);
    requestReplot();
}

void graph_plotter::GraphsReplot()
{
    if (!plot) {
        qWarning("graph_plotter::GraphsReplot called before SetPlot");
        return;
    }
    // While paused, or while the operator holds the time axis selected, the view stays where it is
    // and costs no redraw.
    if (Paused() || timeAxis->selectedParts().testFlag(QCPAxis::spAxis))
        return;
    const double lower = double(now() - store.TimeBase()) / 1000.0 - windowSeconds;
    if (lower > timeAxis->range().lower)
        timeAxis->setRange(lower, lower + windowSeconds);
    requestReplot();
}

void graph_plotter::SyncAxisSelection(QCPAxis *axis, bool keep)
{
    AxisSelection::sync(axis, keep);
}

void graph_plotter::_selectionChanged()
{
    for (QCPAxis *axis : {plot->xAxis, plot->xAxis2, plot->yAxis, plot->yAxis2})
        SyncAxisSelection(axis, false);
    SyncAxisSelection(timeAxis, true);
    for (QCPAxis *axis : axes)
        SyncAxisSelection(axis, true);

    QCPAxisRect *rect = plot->axisRect();
    if (timeAxis->selectedParts().testFlag(QCPAxis::spAxis)) {
        AxisSelection::bindHorizontal(rect, timeAxis);
        // Holding the time axis is the same pause as the key.
        if (!Paused()) {
            control->setPaused(true);
            pausedByAxis = true;
        }
        return;
    }
    if (pausedByAxis && Paused())
        control->setPaused(false);

    for (int i = 0; i < graphCount; ++i) {
        QCPGraph *graph = graphs[i];
        const bool axisPicked = axes[i]->selectedParts().testFlag(QCPAxis::spAxis);
        const bool graphPicked = graph && graph->selected();
        if (!axisPicked && !graphPicked)
            continue;
        // A picked graph binds the axis it is drawn against, so a drag moves what was clicked.
        QCPAxis *axis = axisPicked || !graph ? axes[i] : graph->valueAxis();
        if (graph)
            graph->setSelection(QCPDataSelection(graph->data()->dataRange()));
        axis->setSelectedParts(QCPAxis::spAxis | QCPAxis::spTickLabels);
        AxisSelection::bindVertical(rect, axis);
        return;
    }

    AxisSelection::unbind(rect);
}

void graph_plotter::on_saveGraphsToFile(QString s_header)
{
    const GraphFile::Saved saved = GraphFile::write(store, s_header, tr("!!log/%1_graphs.txt"),
                                                    tr("!!log/%1_graphs.bin"), QDateTime::currentDateTime());
    lastSaveFiles = QStringList{saved.txtName, saved.binName};
    lastSaveOk = saved.ok;
    emit appendLog(saved.report);
}

void graph_plotter::on_loadGraphsFromFile(QString f_name)
{
    if (!plot) {
        qWarning("graph_plotter::on_loadGraphsFromFile called before SetPlot");
        return;
    }
    GraphFile::Loaded loaded = GraphFile::read(f_name);
    emit appendLog(loaded.report);
    // A file that yields nothing leaves the operator's plot as it was.
    if (loaded.points == 0)
        return;

    ResetGraphs();
    store.ReplacePoints(std::move(loaded.store));
    for (int i = 0; i < graphCount; ++i) {
        // Every graph, fed or not, shows what the file holds for its slot.
        showSeries(i);
    }
    if (Paused()) {
        // The operator asked for these points: the paused view shows them from the start.
        resetWhilePaused = false;
        timeAxis->setRange(0, windowSeconds);
        pausedLower = 0;
        pausedUpper = windowSeconds;
        requestReplot();
    }
}

void graph_plotter::showSeries(int index)
{
    QCPGraph *graph = graphs[index];
    if (!graph)
        return;
    const QVector<double> &k = store.Keys(index);
    const QVector<double> &v = store.Values(index);
    auto finite = [](double x) { return std::isfinite(x); };
    // One sort for the whole series. A key that is not finite has no place on the time axis and
    // would break the ordering, so such a point stays in the store only.
    if (std::all_of(k.cbegin(), k.cend(), finite)) {
        graph->setData(k, v, std::is_sorted(k.cbegin(), k.cend()));
        return;
    }
    QVector<double> shownKeys;
    QVector<double> shownValues;
    for (int n = 0; n < k.size(); ++n) {
        if (finite(k.at(n))) {
            shownKeys.append(k.at(n));
            shownValues.append(v.at(n));
        }
    }
    graph->setData(shownKeys, shownValues, std::is_sorted(shownKeys.cbegin(), shownKeys.cend()));
}

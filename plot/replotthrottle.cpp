// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/replotthrottle.h"

#include <qcustomplot.h>

#include "plot/plotcontrol.h"
#include "plot/plotwidget.h"

ReplotThrottle::ReplotThrottle(QCustomPlot *plot, QObject *parent)
    : PicturePace(parent)
    , plot(plot)
{
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    clock.start();
    connect(&timer, &QTimer::timeout, this, &ReplotThrottle::showNow);
}

void ReplotThrottle::request()
{
    wholeDirty = true;
    if (!showing)
        schedule();
}

void ReplotThrottle::requestLayer(QCPLayer *layer, const QRect &area)
{
    if (area.isEmpty())
        layerWhole = true;
    else if (!layerWhole)
        dirtyArea |= area;
    if (layer == dirtyLayer && timer.isActive())
        return; // asked for once per record: the common case costs little
    // Two different layers in one picture are cheaper drawn as a whole.
    if (dirtyLayer && dirtyLayer != layer)
        wholeDirty = true;
    dirtyLayer = layer;
    schedule();
}

void ReplotThrottle::requestShow()
{
    schedule();
}

void ReplotThrottle::showPending()
{
    if (!timer.isActive())
        return;
    timer.stop();
    showNow();
}

void ReplotThrottle::schedule()
{
    if (timer.isActive())
        return; // the coming picture shows this request's state too
    // After a quiet spell the picture comes as soon as the current event is handled (or, where
    // the data of one hand-over arrives as several signals, once the rest of them is in), so that
    // everything it changed is shown together.
    qint64 wait = 0;
    if (inStep) {
        wait = qMax(settleMs, dueMs - clock.elapsed());
    } else if (lastEndMs >= 0) {
        // A drawing that takes longer than a frame gets as long a pause after it, so that the
        // data keeps flowing at any plot size.
        const qint64 gap = qMax<qint64>(frameMs, lastDrawMs);
        wait = qMax<qint64>(0, gap - (clock.elapsed() - lastEndMs));
    }
    timer.start(int(wait));
}

void ReplotThrottle::showNow()
{
    const qint64 startMs = clock.elapsed();
    showing = true;
    emit aboutToShow();
    showing = false;
    if (plot) {
        auto *widget = qobject_cast<PlotWidget *>(plot.data());
        if (widget && widget->isUnbuffered() && (wholeDirty || dirtyLayer)) {
            widget->refresh();
        } else if (wholeDirty) {
            plot->replot(QCustomPlot::rpQueuedRefresh);
        } else if (dirtyLayer) {
            const bool inPart =
                    !layerWhole && !dirtyArea.isEmpty() && widget && widget->redrawLayerArea(dirtyLayer, dirtyArea);
            if (!inPart) {
                // A buffered layer is redrawn into its own buffer and the buffers are put
                // together again; anything else falls back to a whole redraw inside replot().
                dirtyLayer->replot();
                plot->update();
            }
        }
        // The plot and the texts changed for this picture reach the screen in one go: one flush
        // and one wait for the display server, not one for each widget.
        if (QWidget *window = plot->window())
            QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
    }
    wholeDirty = false;
    dirtyLayer = nullptr;
    dirtyArea = QRect();
    layerWhole = false;
    lastEndMs = clock.elapsed();
    lastDrawMs = lastEndMs - startMs;
    // In step, pictures are due a frame apart, counted from when this one was due, so that one
    // shown at once (a seek's) does not bring the next one forward; a drawing that takes longer
    // than half a frame gets as long a pause after it.
    dueMs = qMax(startMs, dueMs) + qMax(stepFrameMs, 2 * lastDrawMs);
    emit shown();
}

void ReplotThrottle::keepStepWithHandOvers(int frame, int settle)
{
    inStep = true;
    stepFrameMs = qMax(1, frame);
    settleMs = qMax(0, settle);
}

void ReplotThrottle::pace(PlotControl *control)
{
    control->setPaced(true);
    connect(control, &PlotControl::pictureWanted, this, &ReplotThrottle::request);
    connect(this, &ReplotThrottle::aboutToShow, control, &PlotControl::beforePicture);
}

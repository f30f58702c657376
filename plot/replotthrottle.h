// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef REPLOTTHROTTLE_H
#define REPLOTTHROTTLE_H

#include <QElapsedTimer>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include "pacing/picturepace.h"

class PlotControl;
class QCPLayer;
class QCustomPlot;

// Paces what the operator sees: data arrives far faster than an eye can follow, so every change
// asked for is shown at the next picture, at most 30 pictures a second, and none while nothing
// changed. A request after a quiet spell is shown as soon as the event loop is free. A picture that takes longer than a
// frame is followed by an equal pause, so drawing never takes more than half the thread.
class ReplotThrottle : public PicturePace
{
    Q_OBJECT

public:
    explicit ReplotThrottle(QCustomPlot *plot, QObject *parent = nullptr);

    // The whole plot changed (ranges, visibility, data on a layer shared with other things).
    void request();
    // Only what is drawn on this layer changed; it is redrawn alone if it has a buffer of its own.
    // With an area (plot coordinates), only that part of it changed, which a PlotWidget layer
    // made for it draws and shows alone.
    void requestLayer(QCPLayer *layer, const QRect &area = QRect());
    void requestShow() override;
    // Makes a picture that is due at once instead of at its time: a replay standing at a moment
    // shows that moment whole, the texts beside the plot included, when it says it stands there.
    void showPending();
    // The plot's controls ask this scheduler for their pictures and follow the data before each.
    void pace(PlotControl *control);
    // For data handed over about once a frame: a picture is due a frame after the last one was
    // due, not a frame after it ended, so that each hand-over, coming a little less often, finds
    // the next picture due and is shown at once. Each picture waits settleMs after its first
    // request for the rest of what came with it (a hand-over whose data reaches the window as
    // several signals).
    void keepStepWithHandOvers(int frame, int settle);

private:
    void schedule();
    void showNow();

    QPointer<QCustomPlot> plot;
    QPointer<QCPLayer> dirtyLayer;
    bool wholeDirty = false;
    QRect dirtyArea; // empty: the whole layer
    bool layerWhole = false;
    QTimer timer;
    QElapsedTimer clock;
    qint64 lastEndMs = -1; // on the clock; -1 before the first picture
    qint64 lastDrawMs = 0;
    bool inStep = false; // see keepStepWithHandOvers
    qint64 stepFrameMs = frameMs;
    qint64 settleMs = 0;
    qint64 dueMs = 0; // in step: when the next picture may be made
    bool showing = false; // inside showNow: a request joins the picture being made
};

#endif // REPLOTTHROTTLE_H

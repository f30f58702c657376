// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/valuereadout.h"

#include <QToolTip>

#include <qcustomplot.h>

#include <cmath>

ValueReadout::ValueReadout(QCustomPlot *plot, Describe describe, QObject *parent)
    : QObject(parent)
    , plot(plot)
    , describe(std::move(describe))
{
    // Move events without a pressed button reach the plot only with tracking on.
    plot->setMouseTracking(true);
    plot->installEventFilter(this);
    connect(plot, &QCustomPlot::mouseMove, this, &ValueReadout::moved);
}

bool ValueReadout::pointAt(const QPointF &pos, Point *point) const
{
    if (!plot)
        return false;
    double best = reachPx * reachPx;
    bool found = false;
    for (int g = 0; g < plot->graphCount(); ++g) {
        QCPGraph *graph = plot->graph(g);
        QCPAxis *keyAxis = graph->keyAxis();
        QCPAxis *valueAxis = graph->valueAxis();
        if (!graph->realVisibility() || !keyAxis || !valueAxis || graph->data()->isEmpty())
            continue;
        if (!keyAxis->axisRect()->rect().contains(pos.toPoint()))
            continue;
        // Only the points within reach along the keys are looked at, however long the series.
        double from = keyAxis->pixelToCoord(pos.x() - reachPx);
        double to = keyAxis->pixelToCoord(pos.x() + reachPx);
        if (from > to)
            std::swap(from, to);
        const auto data = graph->data();
        for (auto it = data->findBegin(from, false); it != data->constEnd() && it->key <= to; ++it) {
            if (it->key < from || !std::isfinite(it->value))
                continue;
            const QPointF at = graph->coordsToPixels(it->key, it->value);
            const double dx = at.x() - pos.x();
            const double dy = at.y() - pos.y();
            const double distance = dx * dx + dy * dy;
            if (distance <= best) {
                best = distance;
                found = true;
                *point = Point{graph, int(it - data->constBegin()), it->key, it->value};
            }
        }
    }
    return found;
}

void ValueReadout::moved(QMouseEvent *event)
{
    if (event->buttons() != Qt::NoButton) {
        hide(); // a drag moves the view, not the pointer over a point
        return;
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const QPointF pos = event->position();
#else
    const QPointF pos = event->localPos();
#endif
    Point point;
    if (!pointAt(pos, &point)) {
        hide();
        return;
    }
    shown = describe(point);
    const QPoint at = point.graph->coordsToPixels(point.key, point.value).toPoint();
    // Kept while the pointer stays near the point, so that it does not flicker.
    const int reach = int(std::ceil(reachPx));
    QToolTip::showText(plot->mapToGlobal(at), shown, plot, QRect(at, QSize()).adjusted(-reach, -reach, reach, reach));
}

void ValueReadout::hide()
{
    if (shown.isEmpty())
        return;
    shown.clear();
    QToolTip::hideText();
}

bool ValueReadout::eventFilter(QObject *watched, QEvent *event)
{
    // Installed on the plot alone; the guarded pointer is not compared, as that would cast a
    // widget that is being destroyed (it sends a last Leave).
    Q_UNUSED(watched)
    if (event->type() == QEvent::Leave)
        hide();
    return QObject::eventFilter(watched, event);
}

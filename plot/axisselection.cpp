// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/axisselection.h"

#include <qcustomplot.h>

// Keeps an axis's selection whole and decides which single axis of a rect answers drags and wheel
// turns. Each bind call replaces both the drag and the zoom axes, so binding another axis needs no
// unbind first.
void AxisSelection::sync(QCPAxis *axis, bool keep)
{
    if (!keep) {
        axis->setSelectedParts(QCPAxis::spNone);
        return;
    }
    const QCPAxis::SelectableParts parts = axis->selectedParts();
    // An axis label selected alone counts as neither part: it stays as it is and nothing is
    // announced.
    if (parts.testFlag(QCPAxis::spAxis) || parts.testFlag(QCPAxis::spTickLabels)) {
        axis->setSelectedParts(QCPAxis::spAxis | QCPAxis::spTickLabels);
        emit axis->rangeChanged(axis->range());
    }
}

void AxisSelection::bindVertical(QCPAxisRect *rect, QCPAxis *axis)
{
    // The first argument is the horizontal axis; null there keeps sideways drags from moving
    // anything.
    rect->setRangeDragAxes(nullptr, axis);
    rect->setRangeDrag(Qt::Vertical);
    rect->setRangeZoomAxes(nullptr, axis);
    rect->setRangeZoomFactor(2.0);
    rect->setRangeZoom(Qt::Vertical);
}

void AxisSelection::bindHorizontal(QCPAxisRect *rect, QCPAxis *axis)
{
    rect->setRangeDragAxes(axis, nullptr);
    rect->setRangeDrag(Qt::Horizontal);
    rect->setRangeZoomAxes(axis, nullptr);
    rect->setRangeZoomFactor(2.0);
    rect->setRangeZoom(Qt::Horizontal);
}

void AxisSelection::unbind(QCPAxisRect *rect)
{
    rect->setRangeDragAxes(nullptr, nullptr);
    rect->setRangeZoomAxes(nullptr, nullptr);
}

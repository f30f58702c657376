// SPDX-License-Identifier: GPL-3.0-or-later
#include "linkview/staleview.h"

#include <QDateTime>
#include <QWidget>

#include <utility>

// Dims a set of widgets when their link ends and gives them back their look when a frame comes.
// frame() notes the time and restores if needed; linkEnded() saves each palette and tooltip before
// replacing them. The stale flag keeps a second linkEnded() from saving the dimmed look as the
// original.
StaleView::StaleView(const QList<QWidget *> &widgets, QObject *parent)
    : QObject(parent)
{
    for (QWidget *w : widgets) {
        Watched entry;
        entry.widget = w;
        watched.append(entry);
    }
}

void StaleView::frame()
{
    lastFrameMs = QDateTime::currentMSecsSinceEpoch();
    if (stale)
        restore();
}

void StaleView::frameAfterPause()
{
    constexpr int graceMs = 250;
    // A frame 100 ms after the end is ignored, one after 400 ms restores. setLinked(true)
    // invalidates the clock, so a new link's frame counts at once.
    if (stale && sinceEnd.isValid() && sinceEnd.elapsed() < graceMs)
        return;
    frame();
}

void StaleView::setLinked(bool linked)
{
    if (!linked)
        linkEnded();
    else
        sinceEnd.invalidate();
}

void StaleView::linkEnded()
{
    // Nothing shown yet is nothing old.
    if (stale || lastFrameMs < 0)
        return;
    stale = true;
    sinceEnd.start();
    const QDateTime last = QDateTime::fromMSecsSinceEpoch(lastFrameMs);
    const QString when = last.date() == QDate::currentDate() ? last.toString(QStringLiteral("HH:mm:ss"))
                                                             : last.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString note = tr("Значения устарели: последние данные приняты в %1").arg(when);
    for (Watched &entry : watched) {
        QWidget *w = entry.widget;
        if (!w)
            continue;
        entry.toolTip = w->toolTip();
        // Tells a palette set on the widget from an inherited one; restoring an inherited one as
        // its own would cut the widget off from later palette changes.
        entry.ownPalette = w->testAttribute(Qt::WA_SetPalette);
        entry.palette = w->palette();
        // The disabled look without disabling: the operator may still scroll and copy.
        QPalette dimmed = w->palette();
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto role = QPalette::ColorRole(r);
            // Selected text keeps its live colours, so a selection made for copying still stands
            // out.
            if (role == QPalette::Highlight || role == QPalette::HighlightedText)
                continue;
            dimmed.setBrush(QPalette::Active, role, dimmed.brush(QPalette::Disabled, role));
            dimmed.setBrush(QPalette::Inactive, role, dimmed.brush(QPalette::Disabled, role));
        }
        w->setPalette(dimmed);
        w->setToolTip(entry.toolTip.isEmpty() ? note : entry.toolTip + QLatin1Char('\n') + note);
    }
}

void StaleView::restore()
{
    stale = false;
    for (const Watched &entry : std::as_const(watched)) {
        QWidget *w = entry.widget;
        if (!w)
            continue;
        // An empty palette gives the widget back the one it inherits.
        w->setPalette(entry.ownPalette ? entry.palette : QPalette());
        w->setToolTip(entry.toolTip);
    }
}

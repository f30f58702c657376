// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/plotmenu.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>

#include <qcustomplot.h>

#include "files/savename.h"
#include "plot/plotcontrol.h"

// Builds a fresh context menu at each right click on the plot. The custom policy set here makes
// the plot emit the request signal that leads to show(); entries added later with addEntry()
// appear from the next opening on.
PlotMenu::PlotMenu(QCustomPlot *plot, PlotControl *control, const QString &csvKind,
                   std::function<void(const QString &)> exportCsv, QObject *parent)
    : QObject(parent)
    , plot(plot)
    , control(control)
    , csvKind(csvKind)
    , exportCsv(std::move(exportCsv))
{
    plot->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(plot, &QWidget::customContextMenuRequested, this, &PlotMenu::show);
}

void PlotMenu::addEntry(const QString &text, std::function<void()> triggered)
{
    entries.append({text, std::move(triggered)});
}

// The menu lives on the stack, which works because exec() blocks until it closes. A cancelled save
// dialog returns an empty name, and then nothing is exported.
void PlotMenu::show(const QPoint &pos)
{
    QWidget *window = plot->window();
    QMenu menu(window);
    control->addToMenu(&menu);
    menu.addSeparator();
    connect(menu.addAction(tr("Экспорт CSV…")), &QAction::triggered, this, [this, window] {
        const QString name = QFileDialog::getSaveFileName(window, tr("Экспорт CSV"), SaveName::stamped(csvKind),
                                                          tr("Таблица CSV (*.csv)"));
        if (!name.isEmpty())
            exportCsv(name);
    });
    if (!entries.isEmpty())
        menu.addSeparator();
    for (const Entry &entry : entries)
        connect(menu.addAction(entry.text), &QAction::triggered, this, entry.triggered);
    menu.exec(plot->mapToGlobal(pos));
}

// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PLOTMENU_H
#define PLOTMENU_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class PlotControl;
class QCustomPlot;
class QPoint;

// The plot's context menu: the plot controls, "Экспорт CSV…" with a save dialog that offers a
// stamped name, and the program's own entries after them. GUI thread only.
class PlotMenu : public QObject
{
    Q_OBJECT

public:
    // `csvKind` ends the offered file name ("graphs.csv"); `exportCsv` writes the chosen file.
    PlotMenu(QCustomPlot *plot, PlotControl *control, const QString &csvKind,
             std::function<void(const QString &)> exportCsv, QObject *parent = nullptr);

    // An entry after the CSV export; a separator goes before the first of them.
    void addEntry(const QString &text, std::function<void()> triggered);

private:
    void show(const QPoint &pos);

    struct Entry
    {
        QString text;
        std::function<void()> triggered;
    };

    QPointer<QCustomPlot> plot;
    PlotControl *control = nullptr;
    QString csvKind;
    std::function<void(const QString &)> exportCsv;
    QList<Entry> entries;
};

#endif // PLOTMENU_H

// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef EXTPLOTFIXTURE_H
#define EXTPLOTFIXTURE_H

#include <QStringList>

#include <qcustomplot.h>

#include "graph_plotter.h"
#include "mainwindow.h"
#include "plotcontrol.h"
#include "virtualserialline.h"

// viewer_ext's real window, active, with its plot, plotter (on a clock of the test's own, `now`)
// and plot controls at hand, for a test class to derive from beside QObject; the tests call
// openWindow() in init() and closeWindow() in cleanup().
class ExtPlotFixture
{
protected:
    void openWindow();
    void closeWindow();
    QStringList logLines() const;
    // A virtual line, connected in the window.
    void connectLine();
    // One result frame over the line, stamped with the test's clock; waits until it is stored.
    // Each call gives a distance of its own.
    void result(float r);
    void key(Qt::Key k);

    VirtualSerialLine *line = nullptr;
    MainWindow *window = nullptr;
    QCustomPlot *plot = nullptr;
    graph_plotter *plotter = nullptr;
    PlotControl *control = nullptr;
    qint64 now = 0;
};

#endif // EXTPLOTFIXTURE_H

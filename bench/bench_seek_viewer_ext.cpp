// SPDX-License-Identifier: GPL-3.0-or-later
// viewer_ext's seek rows of the benchmark table (see seekbench.h).
//   bench_seek_viewer_ext [--quick]
#include <QApplication>

#include "bench/seekbench.h"
#include "viewer_ext/mainwindow.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    seekRows<MainWindow>("viewer_ext", DeviceModel::Tracker, quick);
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// viewer's seek rows of the benchmark table (see seekbench.h).
//   bench_seek_viewer [--quick]
#include <QApplication>

#include "bench/seekbench.h"
#include "viewer/mainwindow.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    seekRows<MainWindow>("viewer", DeviceModel::Height, quick);
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef GRAPHFILEFIXTURE_H
#define GRAPHFILEFIXTURE_H

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QVector>

#include <qcustomplot.h>

#include "viewer_ext/graph_plotter.h"

// A plotter on a plot of its own, with a temporary folder made the current one (saves go to
// "!!log" there); the previous folder is current again once it is gone.
class GraphFileFixture
{
public:
    GraphFileFixture();
    ~GraphFileFixture();
    GraphFileFixture(const GraphFileFixture &) = delete;
    GraphFileFixture &operator=(const GraphFileFixture &) = delete;

    bool isValid() const { return valid; }

    QTemporaryDir dir;
    QCustomPlot plot;
    graph_plotter plotter;

private:
    QString previousDir;
    bool valid = false;
};

// One record of a binary graph file: slot, key and value, little-endian.
QByteArray graphRecord(qint32 slot, float key, float value);

// The whole file, or "<missing>" when it cannot be read.
QByteArray readWholeFile(const QString &name);

// Rows of an int column "order": 0 descending keys, 1 shuffled, 2 descending over two slots.
void addKeyOrderRows();

// Writes `count` records with keys out of the given order to `path` (slot 1, or slots 0 and 1 in
// turn for order 2); returns the keys in file order, before their division by 8. False on a failed write.
bool writeUnorderedGraphFile(const QString &path, int order, int count, QVector<int> *keysInFile);

// Rows of a qint64 column "bytes" and a bool column "loads": sizes around and far over the point limit.
void addFileSizeRows();

#endif // GRAPHFILEFIXTURE_H

// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SWEEPSTORE_H
#define SWEEPSTORE_H

#include <QVector>

#include "viewer/sweepcsv.h"

// The heights of the current sweep and of the one before it, with the time each arrived. A sweep
// holds `points` records keyed 0, 1, 2, …; the record after a full sweep begins the next one,
// and the ended sweep is kept whole for the CSV export.
class SweepStore
{
public:
    explicit SweepStore(int points);

    // The key the record got; *sweepEnded tells whether it began a new sweep.
    double add(double value, qint64 timeMs, bool *sweepEnded);
    // Empties both sweeps; the number of points they held. The next record gets the key `first`
    // (a replay that starts within its recording, in the middle of a sweep).
    qint64 clear(int first = 0);

    // Records in a full sweep.
    int sweepPoints() const { return points; }
    const QVector<double> &plotKeys() const { return current.keys; }
    const QVector<double> &plotValues() const { return current.values; }
    const QVector<qint64> &plotTimes() const { return current.times; }
    const SweepCsv::Sweep &currentSweep() const { return current; }
    const SweepCsv::Sweep &previousSweep() const { return previous; }

private:
    int points;
    int firstKey = 0;
    SweepCsv::Sweep current;
    SweepCsv::Sweep previous;
};

#endif // SWEEPSTORE_H

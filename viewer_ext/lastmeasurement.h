// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LASTMEASUREMENT_H
#define LASTMEASUREMENT_H

#include <QVector>

#include "viewer_ext/graphcsv.h"

// What the CSV export adds to the plot's points: the measurement being received (its header's
// time and its objects) and the last result, as they arrive.
class LastMeasurement
{
public:
    // A header: a new measurement, with no objects yet.
    void header(qint64 ms);
    // The measurement's objects; the first `size` entries count.
    void objects(qint64 ms, const QVector<int> &id, const QVector<float> &r, const QVector<float> &v,
                 const QVector<float> &snr, int size);
    void result(qint64 ms, int id, float r, float v, float snr);

    const GraphCsv::Measurement &lastMeasurement() const { return measurement; }
    const GraphCsv::Result &lastResult() const { return last; }

private:
    GraphCsv::Measurement measurement;
    GraphCsv::Result last;
};

#endif // LASTMEASUREMENT_H

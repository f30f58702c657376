// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer_ext/lastmeasurement.h"

// Copies what arrives into two records for the CSV export. A header wipes the measurement,
// objects() then sets its time and lists, and the last result is kept apart, so it outlives a new
// header.
void LastMeasurement::header(qint64 ms)
{
    measurement = GraphCsv::Measurement();
    measurement.ms = ms;
}

void LastMeasurement::objects(qint64 ms, const QVector<int> &id, const QVector<float> &r, const QVector<float> &v,
                              const QVector<float> &snr, int size)
{
    measurement.ms = ms;
    // mid() stops at the list's end, so a shorter list is copied whole.
    measurement.id = id.mid(0, size);
    measurement.r = r.mid(0, size);
    measurement.v = v.mid(0, size);
    measurement.snr = snr.mid(0, size);
}

void LastMeasurement::result(qint64 ms, int id, float r, float v, float snr)
{
    last.valid = true;
    last.ms = ms;
    last.id = id;
    last.r = r;
    last.v = v;
    last.snr = snr;
}

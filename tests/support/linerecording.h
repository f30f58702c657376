// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LINERECORDING_H
#define LINERECORDING_H

#include <QList>
#include <QPair>
#include <QString>

#include "tools/devsim/devicemodel.h"
#include "tools/devsim/faultinjector.h"

// Recordings of a device sending at the full line rate, as a window would have recorded them:
// the stream cut into chunks of 1 to 10 ms of line time, with faults, silent gaps and a damaged
// last record where asked.
struct LineRecording
{
    DeviceModel::Kind kind = DeviceModel::Tracker;
    double seconds = 60;
    FaultInjector::Shares faults;
    // Silences: (second of the line time at which it begins, its length in seconds).
    QList<QPair<double, double>> gaps;
    // A record cut off after its header's first bytes at the end.
    bool damagedEnd = false;
    quint32 seed = 1;
    qint64 startMs = 1797066000000LL; // 2026-12-12T10:20:00Z

    // False with the reason when the file could not be written.
    bool write(const QString &file, QString *error) const;
};

#endif // LINERECORDING_H

// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SWEEPCSV_H
#define SWEEPCSV_H

#include <QCoreApplication>
#include <QString>
#include <QVector>

// The previous and the current sweep of heights as one CSV table, previous first.
class SweepCsv
{
    Q_DECLARE_TR_FUNCTIONS(SweepCsv)

public:
    struct Sweep
    {
        QVector<double> keys;   // record number within the sweep
        QVector<double> values; // height in metres
        QVector<qint64> times;  // arrival, milliseconds since the epoch
    };

    struct Outcome
    {
        bool ok = false;
        qint64 rows = 0;
        QString report; // the one log line about this export
    };

    static QStringList header();
    // Seconds count from the first record in the file.
    static Outcome write(const QString &fileName, const Sweep &previous, const Sweep &current);
};

#endif // SWEEPCSV_H

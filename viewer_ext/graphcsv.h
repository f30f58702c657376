// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef GRAPHCSV_H
#define GRAPHCSV_H

#include <QCoreApplication>
#include <QString>
#include <QVector>

class GraphStore;

// The plot's points and the last measurement as one CSV table. Every row has a kind: "point"
// (slot, time, value of a stored point), "object" (one object of the last measurement) or
// "result" (the last result); fields that do not apply to a kind are empty.
class GraphCsv
{
    Q_DECLARE_TR_FUNCTIONS(GraphCsv)

public:
    struct Measurement
    {
        qint64 ms = 0; // arrival, milliseconds since the epoch
        QVector<int> id;
        QVector<float> r;
        QVector<float> v;
        QVector<float> snr;
    };

    struct Result
    {
        bool valid = false;
        qint64 ms = 0;
        int id = 0;
        float r = 0;
        float v = 0;
        float snr = 0;
    };

    struct Outcome
    {
        bool ok = false;
        qint64 rows = 0;
        QString report; // the one log line about this export
    };

    static QStringList header();
    static Outcome write(const QString &fileName, const GraphStore &store, const Measurement &measurement,
                         const Result &result);
};

#endif // GRAPHCSV_H

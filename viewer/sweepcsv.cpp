// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/sweepcsv.h"

#include "files/csvwriter.h"

QStringList SweepCsv::header()
{
    return {QStringLiteral("sweep"), QStringLiteral("record"), QStringLiteral("time_iso"), QStringLiteral("t_s"),
            QStringLiteral("height_m")};
}

// Rows run through the previous sweep and then the current one on a single time scale, so t_s
// carries on across the boundary between them.
SweepCsv::Outcome SweepCsv::write(const QString &fileName, const Sweep &previous, const Sweep &current)
{
    Outcome out;
    const Sweep *sweeps[] = {&previous, &current};
    const QString names[] = {QStringLiteral("previous"), QStringLiteral("current")};
    qint64 start = 0;
    bool started = false;

    CsvWriter csv(fileName);
    if (csv.begin(header())) {
        for (int s = 0; s < 2; ++s) {
            const Sweep &sweep = *sweeps[s];
            // The shortest of the three lists sets the row count, which keeps every at(i) below in
            // range.
            const int n = qMin(qMin(sweep.keys.size(), sweep.values.size()), sweep.times.size());
            for (int i = 0; i < n; ++i) {
                const qint64 ms = sweep.times.at(i);
                // A flag marks the first row, since 0 is itself a valid time. With a first arrival
                // of 5000 ms, a record at 6250 ms gets t_s 1.250.
                if (!started) {
                    start = ms;
                    started = true;
                }
                csv.addRow({names[s], QString::number(qint64(sweep.keys.at(i))), csv.timeText(ms),
                            QString::number(double(ms - start) / 1000.0, 'f', 3),
                            // Heights are whole centimetres: two decimals hold them exactly.
                            QString::number(sweep.values.at(i), 'f', 2)});
            }
        }
    }
    // Reached even when begin() fails, so the result of commit() alone decides ok and which report
    // is made.
    out.ok = csv.commit();
    out.rows = csv.rows();
    out.report = out.ok ? CsvWriter::savedLine(fileName, out.rows) : CsvWriter::failedLine(fileName, csv.errorString());
    return out;
}

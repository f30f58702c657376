// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer_ext/graphcsv.h"

#include <cmath>

#include "files/csvwriter.h"
#include "viewer_ext/graphstore.h"

// Flattens the plot's stored points, the objects of one measurement and one result into a single
// nine-column table. The header fixes the column order and write fills its rows by position, so a
// column added or moved here must change in all three addRow calls as well. Relative times count
// in seconds from the store's time base, and success is known only at the final commit.
QStringList GraphCsv::header()
{
    return {QStringLiteral("kind"), QStringLiteral("slot"),     QStringLiteral("time_iso"),
            QStringLiteral("t_s"),  QStringLiteral("value_cm"), QStringLiteral("object_id"),
            QStringLiteral("r_cm"), QStringLiteral("v_m_s"),    QStringLiteral("snr")};
}

GraphCsv::Outcome GraphCsv::write(const QString &fileName, const GraphStore &store, const Measurement &measurement,
                                  const Result &result)
{
    Outcome out;
    const qint64 base = store.timeBase();
    auto seconds = [base](qint64 ms) { return CsvWriter::number(double(ms - base) / 1000.0); };
    const QString none;

    CsvWriter csv(fileName);
    if (csv.begin(header())) {
        for (int slot = 0; slot < GraphStore::slotCount; ++slot) {
            const QVector<double> &keys = store.keys(slot);
            const QVector<double> &values = store.values(slot);
            const QString slotText = QString::number(slot);
            for (int n = 0; n < keys.size(); ++n) {
                // The finite test and the bound keep the rounding within qint64, since a key under
                // 1e12 s is under 1e15 ms. For other keys the row is still written, with time_iso
                // empty. With a base of 1000, a key of 2.5 gives 3500 ms.
                const double key = keys.at(n);
                // Keys are seconds since the plot's time base; one read from a file may be anything.
                const QString when = std::isfinite(key) && std::abs(key) < 1e12
                        ? csv.timeText(base + std::llround(key * 1000.0))
                        : none;
                csv.addRow({QStringLiteral("point"), slotText, when, CsvWriter::number(key),
                            CsvWriter::number(values.at(n)), none, none, none, none});
            }
        }
        // The shortest vector sets the row count, so at(i) stays in range in all four: lengths 5,
        // 5, 4 and 5 give four rows.
        const int objects = qMin(qMin(measurement.id.size(), measurement.r.size()),
                                 qMin(measurement.v.size(), measurement.snr.size()));
        for (int i = 0; i < objects; ++i) {
            csv.addRow({QStringLiteral("object"), none, csv.timeText(measurement.ms), seconds(measurement.ms), none,
                        QString::number(measurement.id.at(i)), CsvWriter::number(double(measurement.r.at(i))),
                        CsvWriter::number(double(measurement.v.at(i))),
                        CsvWriter::number(double(measurement.snr.at(i)))});
        }
        if (result.valid) {
            csv.addRow({QStringLiteral("result"), none, csv.timeText(result.ms), seconds(result.ms), none,
                        QString::number(result.id), CsvWriter::number(double(result.r)),
                        CsvWriter::number(double(result.v)), CsvWriter::number(double(result.snr))});
        }
    }
    // Also reached when begin failed, so both routes share one report.
    out.ok = csv.commit();
    out.rows = csv.rows();
    out.report = out.ok ? CsvWriter::savedLine(fileName, out.rows) : CsvWriter::failedLine(fileName, csv.errorString());
    return out;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer_ext/trackertablefeed.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QTableWidgetItem>

#include "pacing/pacedupdate.h"

namespace {

// Collects a measurement's rows in memory and writes the changed ones to the table cells in one
// pass, when the paced update calls apply(). A clear() only notes that emptying is due; the next
// objects, flush or clear carry it out. Objects that follow a clear() therefore replace the old
// rows directly, with no blank table in between.
QString fixed(float value, int decimals)
{
    // QString::number is locale-independent: a point as separator, no grouping.
    return QString::number(double(value), 'f', decimals);
}

} // namespace

TrackerTableFeed::TrackerTableFeed(const std::vector<TrackerRow> &rows, PicturePace *pace, QObject *parent)
    : QObject(parent)
    , rows(rows)
    , pending(rows.size())
    , update(new PacedUpdate(
              pace, [this] { apply(); }, this))
{
}

void TrackerTableFeed::clear()
{
    // A second clear() with no objects since the first means that measurement was empty, so its
    // emptying is carried out now.
    closeMeasurement();
    emptyingDue = true;
}

void TrackerTableFeed::closeMeasurement()
{
    if (!emptyingDue)
        return;
    emptyingDue = false;
    emptyRows();
    update->mark();
}

void TrackerTableFeed::emptyRows()
{
    for (Row &row : pending) {
        row.changed = true;
        row.filled = false;
    }
}

void TrackerTableFeed::setObjects(const QVector<int> &id, const QVector<float> &r, const QVector<float> &v,
                                  const QVector<float> &snr, int size)
{
    // The shortest list, the given size and the row count all bound the loop: 25 objects for 20
    // rows fill 20, and the rest are not shown.
    const int n = qMin(qMin(size, int(pending.size())), qMin(qMin(id.size(), r.size()), qMin(v.size(), snr.size())));
    // Must come before the filling, or it would blank the new rows. With 3 objects after a
    // clear(), rows 0 to 2 are filled and the others go blank.
    closeMeasurement();
    if (n <= 0)
        return;
    for (int i = 0; i < n; ++i) {
        Row &row = pending[size_t(i)];
        row.changed = true;
        row.filled = true;
        row.id = id.at(i);
        row.r = r.at(i);
        row.v = v.at(i);
        row.snr = snr.at(i);
    }
    update->mark();
}

void TrackerTableFeed::flush()
{
    // An emptying still waiting for objects would otherwise be left out of this flush.
    closeMeasurement();
    update->flush();
}

void TrackerTableFeed::apply()
{
    for (size_t i = 0; i < pending.size(); ++i) {
        Row &row = pending[i];
        if (!row.changed)
            continue;
        row.changed = false;
        const TrackerRow &items = rows[i];
        if (row.filled) {
            items.id->setText(QString::number(row.id));
            items.r->setText(fixed(row.r, 0));
            items.v->setText(fixed(row.v, 1));
            items.snr->setText(fixed(row.snr, 0));
        } else {
            items.id->setText(QString());
            items.r->setText(QString());
            items.v->setText(QString());
            items.snr->setText(QString());
        }
    }
}

std::vector<TrackerRow> TrackerTableFeed::setUpTable(QTableWidget *table, int rowCount)
{
    static const char *const headers[] = {"id", "r", "v", "snr"};
    table->setColumnCount(4);
    for (int c = 0; c < 4; ++c) {
        table->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromLatin1(headers[c])));
        table->setColumnWidth(c, 60);
    }
    table->setRowCount(rowCount);
    for (int i = 0; i < rowCount; ++i)
        table->setRowHeight(i, 20);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    std::vector<TrackerRow> rows;
    for (int i = 0; i < rowCount; ++i) {
        TrackerRow row;
        row.id = new QTableWidgetItem();
        row.r = new QTableWidgetItem();
        row.v = new QTableWidgetItem();
        row.snr = new QTableWidgetItem();
        // The table owns the items from here on; the pointers in the row hold only while it keeps
        // them.
        table->setItem(i, 0, row.id);
        table->setItem(i, 1, row.r);
        table->setItem(i, 2, row.v);
        table->setItem(i, 3, row.snr);
        rows.push_back(row);
    }
    return rows;
}

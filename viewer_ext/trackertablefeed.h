// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TRACKERTABLEFEED_H
#define TRACKERTABLEFEED_H

#include <QObject>
#include <QVector>

#include <array>
#include <vector>

class PacedUpdate;
class QTableWidget;
class QTableWidgetItem;
class PicturePace;

// The four table items of one tracker row; the table owns them.
struct TrackerRow
{
    QTableWidgetItem *id = nullptr;
    QTableWidgetItem *r = nullptr;
    QTableWidgetItem *v = nullptr;
    QTableWidgetItem *snr = nullptr;
};

// Feeds the tracker table at the pace of the pictures: measurements arrive up to 150 times a
// second, so the rows keep the newest content and only rows that changed since the last picture
// are written, with the same texts a write per measurement would give. A picture never shows a
// measurement half way: the emptying by a header waits for the objects that follow it, or, when
// none come (a header announcing none, objects lost), for the next event of the stream. No clock
// decides it, so a slow machine shows the same pictures as a fast one.
class TrackerTableFeed : public QObject
{
    Q_OBJECT

public:
    TrackerTableFeed(const std::vector<TrackerRow> &rows, PicturePace *pace, QObject *parent = nullptr);

    // Gives the table its four headed columns ("id", "r", "v", "snr") and `rowCount` rows of
    // empty items, stretched to the table's size; the items of each row, top to bottom.
    static std::vector<TrackerRow> setUpTable(QTableWidget *table, int rowCount);

    // A header record: every row becomes empty, together with the next object list or at the next
    // closeMeasurement(); a second header closes the measurement of the first.
    void clear();
    // A complete object list: its first entries fill the rows from the top; later rows are left as they are.
    void setObjects(const QVector<int> &id, const QVector<float> &r, const QVector<float> &v, const QVector<float> &snr,
                    int size);
    // The stream went on without the objects of the last header (a result, the end of the link or
    // of a replay): its emptying takes effect.
    void closeMeasurement();
    // Closes the measurement and writes what is pending at once.
    void flush();

private:
    struct Row
    {
        bool changed = false;
        bool filled = false;
        int id = 0;
        float r = 0;
        float v = 0;
        float snr = 0;
    };

    void apply();
    void emptyRows();

    const std::vector<TrackerRow> &rows;
    std::vector<Row> pending;
    PacedUpdate *update = nullptr;
    bool emptyingDue = false;
};

#endif // TRACKERTABLEFEED_H

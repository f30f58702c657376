// SPDX-License-Identifier: GPL-3.0-or-later
// The tracker table fed at the pace of the pictures ends up exactly as a write per frame leaves it.
#include <QTableWidget>
#include <QtTest>

#include "plot/replotthrottle.h"
#include "viewer_ext/mainwindow.h"
#include "viewer_ext/trackertablefeed.h"

namespace {

constexpr int rows = 16;
using Grid = QVector<QStringList>;

struct Objects
{
    QVector<int> id;
    QVector<float> r, v, snr;
};

// n objects, distinct per list: id base+i, r 100*(base+i) cm, v -0.05 m/s, snr i.
Objects objects(int base, int n)
{
    Objects o;
    for (int i = 0; i < n; ++i) {
        o.id << base + i;
        o.r << float(100 * (base + i));
        o.v << -0.05f;
        o.snr << float(i);
    }
    return o;
}

// What a write per frame leaves when a measurement is shown whole: a header empties every row
// together with the list that follows it, or at the next event of the stream ("R" a result) when
// none does; a list fills its first rows.
struct Reference
{
    Grid grid;
    bool emptyingDue = false;

    void closeMeasurement()
    {
        if (!emptyingDue)
            return;
        emptyingDue = false;
        for (QStringList &row : grid)
            row = QStringList{QString(), QString(), QString(), QString()};
    }

    void take(const QString &event)
    {
        if (event == QLatin1String("H")) {
            closeMeasurement();
            emptyingDue = true;
            return;
        }
        closeMeasurement();
        if (event == QLatin1String("R"))
            return;
        const int base = event.section(QLatin1Char(':'), 1, 1).toInt();
        const int n = event.section(QLatin1Char(':'), 0, 0).mid(1).toInt();
        const Objects o = objects(base, n);
        for (int i = 0; i < qMin(n, rows); ++i)
            grid[i] = QStringList{QString::number(o.id[i]), QString::number(double(o.r[i]), 'f', 0),
                                  QString::number(double(o.v[i]), 'f', 1), QString::number(double(o.snr[i]), 'f', 0)};
    }
};

} // namespace

class tst_TrackerTableFeed : public QObject
{
    Q_OBJECT

private slots:
    void endsAsAWritePerFrame_data();
    void endsAsAWritePerFrame();
    void aPictureNeverShowsAMeasurementHalfWay();
    void noClockEmptiesTheTable();
};

void tst_TrackerTableFeed::endsAsAWritePerFrame_data()
{
    // Events between two pictures: "H" a header, "O<n>:<base>" a complete list of n objects, "R" a
    // result (or the end of the link).
    QTest::addColumn<QStringList>("events");
    QTest::addRow("header then three objects") << QStringList{"H", "O3:7"};
    QTest::addRow("objects without a header leave later rows") << QStringList{"O3:7"};
    QTest::addRow("a header alone waits for what follows") << QStringList{"H"};
    QTest::addRow("a result after a header without objects empties the table") << QStringList{"H", "R"};
    QTest::addRow("a header closes the empty measurement before it") << QStringList{"H", "H"};
    QTest::addRow("a result after the objects changes nothing") << QStringList{"H", "O3:7", "R"};
    QTest::addRow("two measurements: the last one shows") << QStringList{"H", "O5:1", "H", "O2:40"};
    QTest::addRow("twenty objects fill the sixteen rows") << QStringList{"H", "O20:0"};
    QTest::addRow("a shorter list after a longer one without a header") << QStringList{"H", "O6:1", "O2:50"};
}

void tst_TrackerTableFeed::endsAsAWritePerFrame()
{
    QFETCH(QStringList, events);
    QTableWidget table(rows, 4);
    std::vector<TrackerRow> trackerRows;
    Reference expected{Grid(rows, QStringList{QString(), QString(), QString(), QString()})};
    for (int i = 0; i < rows; ++i) {
        TrackerRow row{new QTableWidgetItem, new QTableWidgetItem, new QTableWidgetItem, new QTableWidgetItem};
        table.setItem(i, 0, row.id);
        table.setItem(i, 1, row.r);
        table.setItem(i, 2, row.v);
        table.setItem(i, 3, row.snr);
        trackerRows.push_back(row);
    }
    // A row left from before; only a header may empty it.
    trackerRows[5].r->setText(QStringLiteral("old"));
    expected.grid[5][1] = QStringLiteral("old");

    ReplotThrottle throttle(nullptr);
    QSignalSpy about(&throttle, &ReplotThrottle::aboutToShow);
    TrackerTableFeed feed(trackerRows, &throttle);
    for (const QString &event : events) {
        expected.take(event);
        if (event == QLatin1String("H")) {
            feed.clear();
        } else if (event == QLatin1String("R")) {
            feed.closeMeasurement();
        } else {
            const int base = event.section(QLatin1Char(':'), 1, 1).toInt();
            const int n = event.section(QLatin1Char(':'), 0, 0).mid(1).toInt();
            const Objects o = objects(base, n);
            feed.setObjects(o.id, o.r, o.v, o.snr, n);
        }
    }
    // All of it is written with one picture.
    QCOMPARE(table.item(0, 0)->text(), QString());
    throttle.requestShow();
    QTRY_COMPARE(about.count(), 1);
    const auto shown = [&] {
        Grid grid(rows);
        for (int i = 0; i < rows; ++i)
            for (int c = 0; c < 4; ++c)
                grid[i] << table.item(i, c)->text();
        return grid;
    };
    QCOMPARE(shown(), expected.grid);
    QCOMPARE(about.count(), 1);
}

// Bytes that arrive evenly put a picture between a header and its objects now and then: that
// picture still shows the measurement before.
void tst_TrackerTableFeed::aPictureNeverShowsAMeasurementHalfWay()
{
    QTableWidget table(rows, 4);
    std::vector<TrackerRow> trackerRows;
    for (int i = 0; i < rows; ++i) {
        TrackerRow row{new QTableWidgetItem, new QTableWidgetItem, new QTableWidgetItem, new QTableWidgetItem};
        for (int c = 0; c < 4; ++c)
            table.setItem(i, c, c == 0 ? row.id : c == 1 ? row.r : c == 2 ? row.v : row.snr);
        trackerRows.push_back(row);
    }
    ReplotThrottle throttle(nullptr);
    QSignalSpy about(&throttle, &ReplotThrottle::aboutToShow);
    TrackerTableFeed feed(trackerRows, &throttle);
    const Objects first = objects(1, 3);
    feed.clear();
    feed.setObjects(first.id, first.r, first.v, first.snr, 3);
    QTRY_COMPARE(about.count(), 1);
    QCOMPARE(table.item(2, 0)->text(), QStringLiteral("3"));

    feed.clear();
    throttle.requestShow();
    QTRY_COMPARE(about.count(), 2);
    QCOMPARE(table.item(2, 0)->text(), QStringLiteral("3"));

    const Objects second = objects(20, 2);
    feed.setObjects(second.id, second.r, second.v, second.snr, 2);
    QTRY_COMPARE(about.count(), 3);
    QCOMPARE(table.item(0, 0)->text(), QStringLiteral("20"));
    QCOMPARE(table.item(1, 0)->text(), QStringLiteral("21"));
    QCOMPARE(table.item(2, 0)->text(), QString());
}

// However long the objects of a header take (a loaded machine, a slow replay), the pictures in
// between show the measurement before; only the stream ends it.
void tst_TrackerTableFeed::noClockEmptiesTheTable()
{
    QTableWidget table(rows, 4);
    std::vector<TrackerRow> trackerRows;
    for (int i = 0; i < rows; ++i) {
        TrackerRow row{new QTableWidgetItem, new QTableWidgetItem, new QTableWidgetItem, new QTableWidgetItem};
        for (int c = 0; c < 4; ++c)
            table.setItem(i, c, c == 0 ? row.id : c == 1 ? row.r : c == 2 ? row.v : row.snr);
        trackerRows.push_back(row);
    }
    ReplotThrottle throttle(nullptr);
    QSignalSpy about(&throttle, &ReplotThrottle::aboutToShow);
    TrackerTableFeed feed(trackerRows, &throttle);
    const Objects first = objects(1, 3);
    feed.setObjects(first.id, first.r, first.v, first.snr, 3);
    QTRY_COMPARE(about.count(), 1);

    feed.clear();
    // Longer than any hold a timer could give the objects; pictures keep being drawn meanwhile.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 400) {
        throttle.requestShow();
        QTest::qWait(20);
        QCOMPARE(table.item(0, 0)->text(), QStringLiteral("1"));
    }
    QVERIFY(about.count() > 2);

    feed.closeMeasurement();
    throttle.requestShow();
    QTRY_COMPARE(table.item(0, 0)->text(), QString());
}

QTEST_MAIN(tst_TrackerTableFeed)
#include "tst_trackertablefeed.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// viewer's sweeps without a window: where a sweep ends, what the previous one keeps, clearing.
#include <QtTest>

#include "viewer/sweepstore.h"

// Fills a SweepStore one record at a time and compares what it then holds with expected sizes. The
// data rows give, for sweeps of 1000 records, how many records end up in the current and the
// previous sweep and how many sweeps ended on the way. A separate test clears a store holding
// parts of two sweeps and checks that both are gone and that keys start from zero again.
class tst_SweepStore : public QObject
{
    Q_OBJECT

private slots:
    void sweepsRollOver_data();
    void sweepsRollOver();
    void clearSaysWhatItHeld();
};

void tst_SweepStore::sweepsRollOver_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("ended"); // sweeps that ended on the way
    QTest::addRow("one record") << 1 << 1 << 0 << 0;
    QTest::addRow("a sweep short of full") << 999 << 999 << 0 << 0;
    QTest::addRow("a full sweep") << 1000 << 1000 << 0 << 0;
    // A full sweep stays current until one more record arrives: 1000 records end nothing, the
    // 1001st turns them into the previous sweep and is itself the first of a new one.
    QTest::addRow("the record after a full sweep") << 1001 << 1 << 1000 << 1;
    QTest::addRow("two and a half sweeps") << 2500 << 500 << 1000 << 2;
}

void tst_SweepStore::sweepsRollOver()
{
    QFETCH(int, records);
    QFETCH(int, current);
    QFETCH(int, previous);
    QFETCH(int, ended);

    SweepStore store(1000);
    int endedSeen = 0;
    for (int n = 0; n < records; ++n) {
        bool sweepEnded = false;
        const double key = store.add(0.5 * n, 1000 + n, &sweepEnded);
        // The key is the place within the sweep, not the running number: record 1000 is back at
        // key 0.
        QCOMPARE(key, double(n % 1000));
        endedSeen += sweepEnded;
    }
    QCOMPARE(endedSeen, ended);
    QCOMPARE(store.plotKeys().size(), current);
    QCOMPARE(store.plotValues().size(), current);
    QCOMPARE(store.plotTimes().size(), current);
    QCOMPARE(store.previousSweep().keys.size(), previous);
    QCOMPARE(store.previousSweep().times.size(), previous);
    // Each sweep holds its own records: the newest is the last one added, the previous one ended just before.
    const int last = records - 1;
    QCOMPARE(store.plotValues().last(), 0.5 * last);
    QCOMPARE(store.plotTimes().last(), qint64(1000 + last));
    if (previous > 0) {
        QCOMPARE(store.previousSweep().keys.last(), double(previous - 1));
        // With 2500 records, last is 2499 and current is 500, so the previous sweep ends with
        // record 1999, whose value is 999.5.
        QCOMPARE(store.previousSweep().values.last(), 0.5 * (last - current));
    }
}

void tst_SweepStore::clearSaysWhatItHeld()
{
    SweepStore store(10);
    bool ended = false;
    for (int n = 0; n < 15; ++n)
        store.add(n, n, &ended);
    // At 10 records a sweep, 15 records are ten in the previous sweep and five in the current one,
    // so the count returned covers both.
    QCOMPARE(store.clear(), qint64(15));
    QVERIFY(store.plotKeys().isEmpty());
    QVERIFY(store.previousSweep().keys.isEmpty());
    QCOMPARE(store.add(7, 7, &ended), 0.0);
    QVERIFY(!ended);
}

QTEST_GUILESS_MAIN(tst_SweepStore)
#include "tst_sweepstore.moc"

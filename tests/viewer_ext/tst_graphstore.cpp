// SPDX-License-Identifier: GPL-3.0-or-later
// The point store of the time plot's 20 slots, without a plot or a window.
#include <QtTest>

#include <climits>

#include "viewer_ext/graphstore.h"

namespace {

// Feeds small GraphStore objects and compares what they then hold: keys and values per slot, point
// counts, the longest slot and the time base. A key is the time in seconds since the base, so 1500
// ms after it gives 1.5. A new store has base 0, which is why the tests that pass times to
// addPoint() call restart(base) first, while addPointAtKey() takes the key as it is. Each test
// builds its own stores, so the tests can run alone or in another order.
const qint64 base = 1700000000000;

// Slot i gets i + 1 points, keys 0, 1, ... and values 100 * i + n.
void fillStaircase(GraphStore &store, int slotsFed)
{
    // Feeding k slots gives k * (k + 1) / 2 points: 3 slots hold 6, 5 slots hold 15. No two fed
    // slots are equally long, so a mix-up of slots shows in the counts. A failed QVERIFY leaves
    // only this helper; the calling test runs on.
    for (int i = 0; i < slotsFed; ++i)
        for (int n = 0; n <= i; ++n)
            QVERIFY(store.addPointAtKey(i, n, 100.0 * i + n));
}

} // namespace

class tst_GraphStore : public QObject
{
    Q_OBJECT

private slots:
    void startsEmpty();
    void keysCountFromTheTimeBase_data();
    void keysCountFromTheTimeBase();
    void pointsKeepTheirOrderAndOddKeys();
    void slotsOutsideTheRangeAreRefused_data();
    void slotsOutsideTheRangeAreRefused();
    void clearingCountsWhatItDrops();
    void restartMovesTheTimeBase();
    void replacePointsKeepsTheTimeBase();
};

void tst_GraphStore::startsEmpty()
{
    const GraphStore store;
    QCOMPARE(store.timeBase(), qint64(0));
    QCOMPARE(store.pointCount(), qint64(0));
    QCOMPARE(store.longestSlot(), 0);
    for (int i = 0; i < GraphStore::slotCount; ++i) {
        QVERIFY(store.keys(i).isEmpty());
        QVERIFY(store.values(i).isEmpty());
    }
}

void tst_GraphStore::keysCountFromTheTimeBase_data()
{
    QTest::addColumn<double>("timeMs");
    QTest::addColumn<double>("key");
    QTest::addRow("at the base") << double(base) << 0.0;
    QTest::addRow("1.5 s later") << double(base + 1500) << 1.5;
    QTest::addRow("one millisecond later") << double(base + 1) << 0.001;
    QTest::addRow("ten minutes later") << double(base + 600000) << 600.0;
    // Times before the base are not clamped to 0; they give negative keys.
    QTest::addRow("a clock set back 2 s") << double(base - 2000) << -2.0;
    // Double holds whole milliseconds of this size exactly, so even the far end, -1700000000 s,
    // loses nothing on the way.
    QTest::addRow("the epoch") << 0.0 << -double(base) / 1000.0;
}

void tst_GraphStore::keysCountFromTheTimeBase()
{
    QFETCH(double, timeMs);
    QFETCH(double, key);
    GraphStore store;
    store.restart(base);
    QCOMPARE(store.keyAt(timeMs), key);
    // addPoint() must store the same key that keyAt() has just computed, and must leave the base
    // where it was.
    QVERIFY(store.addPoint(4, timeMs, 42.5));
    QCOMPARE(store.keys(4), QVector<double>{key});
    QCOMPARE(store.values(4), QVector<double>{42.5});
    QCOMPARE(store.pointCount(), qint64(1));
    QCOMPARE(store.timeBase(), base);
}

void tst_GraphStore::pointsKeepTheirOrderAndOddKeys()
{
    // Keys out of order, repeated, and not finite: all kept, in order of arrival, values alongside.
    const QVector<double> keys{3, 1, 1, 1, -2, qInf(), -qInf(), 0, 5};
    GraphStore store;
    for (int n = 0; n < keys.size(); ++n)
        QVERIFY(store.addPointAtKey(1, keys.at(n), 300 + n));
    // NaN equals nothing, itself included, so it would spoil the list comparison below. It is
    // added apart from the list and checked with qIsNaN().
    QVERIFY(store.addPointAtKey(1, qQNaN(), -1));
    // 19 is the last valid slot. With it the store holds 9 + 1 + 1 = 11 points, of which slot 1
    // has 10.
    QVERIFY(store.addPointAtKey(19, 7, 7));

    QCOMPARE(store.count(1), keys.size() + 1);
    QCOMPARE(store.keys(1).mid(0, keys.size()), keys);
    QVERIFY(qIsNaN(store.keys(1).last()));
    for (int n = 0; n < keys.size(); ++n)
        QCOMPARE(store.values(1).at(n), 300.0 + n);
    QCOMPARE(store.values(1).last(), -1.0);
    QCOMPARE(store.keys(19), QVector<double>{7});
    QCOMPARE(store.count(0), 0);
    QCOMPARE(store.pointCount(), qint64(keys.size() + 2));
    QCOMPARE(store.longestSlot(), keys.size() + 1);
}

void tst_GraphStore::slotsOutsideTheRangeAreRefused_data()
{
    QTest::addColumn<int>("slot");
    // -1 and 20 are the nearest neighbours of the valid range 0 to 19; the other rows try numbers
    // far from it.
    QTest::addRow("-1") << -1;
    QTest::addRow("20") << 20;
    QTest::addRow("2^30") << (1 << 30);
    QTest::addRow("INT_MIN") << INT_MIN;
    QTest::addRow("INT_MAX") << INT_MAX;
}

void tst_GraphStore::slotsOutsideTheRangeAreRefused()
{
    QFETCH(int, slot);
    GraphStore store;
    store.restart(base);
    fillStaircase(store, 3);
    const QRegularExpression outside(QStringLiteral("slot %1 is outside 0\\.\\.19").arg(slot));

    // One ignoreMessage() covers one warning, and the test fails if that warning does not come. So
    // it is repeated before each call that has to complain.
    QTest::ignoreMessage(QtWarningMsg, outside);
    QVERIFY(!store.addPointAtKey(slot, 1, 1));
    QTest::ignoreMessage(QtWarningMsg, outside);
    QVERIFY(!store.addPoint(slot, double(base), 1));
    QTest::ignoreMessage(QtWarningMsg, outside);
    QCOMPARE(store.clearSlot(slot), qint64(0));
    QTest::ignoreMessage(QtWarningMsg, outside);
    store.reserve(slot, 10);

    // Reading such a slot is harmless: it is empty.
    QVERIFY(store.keys(slot).isEmpty());
    QVERIFY(store.values(slot).isEmpty());
    QCOMPARE(store.count(slot), 0);
    QVERIFY(!GraphStore::validSlot(slot));
    // The slots in range are untouched.
    QCOMPARE(store.pointCount(), qint64(6));
    QCOMPARE(store.keys(2), (QVector<double>{0, 1, 2}));
}

void tst_GraphStore::clearingCountsWhatItDrops()
{
    GraphStore store;
    store.restart(base);
    fillStaircase(store, 5); // 1 + 2 + 3 + 4 + 5 points
    QCOMPARE(store.pointCount(), qint64(15));

    QCOMPARE(store.clearSlot(3), qint64(4));
    QVERIFY(store.keys(3).isEmpty());
    QVERIFY(store.values(3).isEmpty());
    // A second clearing finds nothing left and returns 0, which is not an error.
    QCOMPARE(store.clearSlot(3), qint64(0));
    QCOMPARE(store.keys(4).size(), 5);
    QCOMPARE(store.pointCount(), qint64(11));
    QCOMPARE(store.longestSlot(), 5);

    QCOMPARE(store.clear(), qint64(11));
    QCOMPARE(store.pointCount(), qint64(0));
    QCOMPARE(store.longestSlot(), 0);
    QCOMPARE(store.clear(), qint64(0));
    // Clearing is not a restart: the keys go on counting from the same base.
    QCOMPARE(store.timeBase(), base);
    QVERIFY(store.addPoint(0, double(base + 2500), 1));
    QCOMPARE(store.keys(0), QVector<double>{2.5});
}

void tst_GraphStore::restartMovesTheTimeBase()
{
    GraphStore store;
    store.restart(base);
    fillStaircase(store, 3);
    // The return value is the number of points dropped, here 1 + 2 + 3.
    QCOMPARE(store.restart(base + 600000), qint64(6));
    QCOMPARE(store.timeBase(), base + 600000);
    QCOMPARE(store.pointCount(), qint64(0));

    // A point stamped at the old base now lies ten minutes before the new one.
    QVERIFY(store.addPoint(0, double(base), 1));
    QVERIFY(store.addPoint(0, double(base + 600000 + 250), 2));
    QCOMPARE(store.keys(0), (QVector<double>{-600.0, 0.25}));
    QCOMPARE(store.restart(base), qint64(2));
}

void tst_GraphStore::replacePointsKeepsTheTimeBase()
{
    GraphStore store;
    store.restart(base);
    QVERIFY(store.addPointAtKey(7, 1, 1)); // a slot the other store does not feed
    QVERIFY(store.addPointAtKey(0, 9, 9));

    GraphStore loaded;
    // A base unlike that of the receiving store shows whether replacePoints() takes the points
    // alone.
    loaded.restart(42);
    loaded.reserve(0, 3);
    for (double key : {0.5, 0.25, 0.75})
        QVERIFY(loaded.addPointAtKey(0, key, key * 100));
    QVERIFY(loaded.addPointAtKey(19, -1, -100));

    // The old points go, also in slots the source leaves empty: slot 7 ends up empty and 3 + 1
    // points remain.
    store.replacePoints(std::move(loaded));
    QCOMPARE(store.timeBase(), base);
    QCOMPARE(store.keys(0), (QVector<double>{0.5, 0.25, 0.75}));
    QCOMPARE(store.values(0), (QVector<double>{50, 25, 75}));
    QCOMPARE(store.keys(19), QVector<double>{-1});
    QVERIFY(store.keys(7).isEmpty());
    QCOMPARE(store.pointCount(), qint64(4));
    // What was moved out is gone from the source, which stays usable.
    QCOMPARE(loaded.pointCount(), qint64(0));
    // Adding to the source afterwards must not reach the store that took its points.
    QVERIFY(loaded.addPointAtKey(0, 1, 1));
    QCOMPARE(loaded.pointCount(), qint64(1));
    QCOMPARE(store.pointCount(), qint64(4));
}

QTEST_GUILESS_MAIN(tst_GraphStore)
#include "tst_graphstore.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer's height record decoder: boundaries the stream confirms, resyncs; and the feed that
// drives it for the window: the pause that closes the last record of a burst, paced reports.
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include "tools/devsim/deviceframes.h"
#include "viewer/heightdecoder.h"
#include "viewer/heightfeed.h"

namespace {

QByteArray rec(int raw)
{
    return DeviceFrames::heightRecord(raw / 100.0);
}

struct Heights : HeightDecoder::Sink
{
    QVector<float> values;
    void recordDecoded(float metres) override { values.append(metres); }
};

QVector<float> heights(const QSignalSpy &spy)
{
    QVector<float> out;
    for (const QList<QVariant> &call : spy)
        out << call.at(0).toFloat();
    return out;
}

} // namespace

class tst_HeightDecoder : public QObject
{
    Q_OBJECT

private slots:
    void records_data();
    void records();
    void chunkingDoesNotMatter();
    void aPauseBetweenChunksClosesARecord_data();
    void aPauseBetweenChunksClosesARecord();
    void lastRecordOfABurstShowsPromptly();
    void resyncsAreReportedAtMostOnceASecond();
    void resetDropsAPartialRecord();
};

void tst_HeightDecoder::records_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QVector<float>>("shown");
    QTest::addColumn<int>("resyncs");

    const QByteArray r100 = rec(10000), r200 = rec(20000), r300 = rec(30000), r310 = rec(31000);
    QTest::addRow("one record, then a pause") << QList<QByteArray>{r100} << QVector<float>{100} << 0;
    QTest::addRow("record split across chunks")
            << QList<QByteArray>{r100.left(3), r100.mid(3)} << QVector<float>{100} << 0;
    QTest::addRow("joining mid-stream is no resync")
            << QList<QByteArray>{r100.mid(2) + r200 + r300} << QVector<float>{200, 300} << 0;
    QTest::addRow("lead byte inside the height")
            << QList<QByteArray>{QByteArray::fromHex("FE00FEFE0000") + r100} << QVector<float>{652.78f, 100} << 0;
    // One byte of the 200 m record lost: no invented height, the good 300 m record kept.
    QTest::addRow("lost byte inside a record")
            << QList<QByteArray>{r100 + r200.left(2) + r200.mid(3) + r300 + r310} << QVector<float>{100, 300, 310} << 1;
    QTest::addRow("lost lead byte") << QList<QByteArray>{r310 + r100 + r200.mid(1) + r300 + r310}
                                    << QVector<float>{310, 300, 310} << 1;
    // An extra byte after a record leaves its end unconfirmed, so it goes too.
    QTest::addRow("extra byte between records")
            << QList<QByteArray>{r100 + r200 + QByteArray::fromHex("77") + r300 + r310} << QVector<float>{100, 300, 310}
            << 1;
    // A lead byte right after a record confirms it; the false leads after it are dropped.
    QTest::addRow("garbage with lead bytes between records")
            << QList<QByteArray>{r100 + r200 + QByteArray::fromHex("FE01FE02") + r300 + r310}
            << QVector<float>{100, 200, 300, 310} << 1;
    QTest::addRow("two separate faults") << QList<QByteArray>{r100 + r200 + QByteArray::fromHex("11") + r300 + r310
                                                              + QByteArray::fromHex("22") + r100 + r200}
                                         << QVector<float>{100, 300, 100, 200} << 2;
    QTest::addRow("a pause inside a record shows nothing")
            << QList<QByteArray>{r100 + r200.left(4)} << QVector<float>{100} << 0;
}

void tst_HeightDecoder::records()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QVector<float>, shown);
    QFETCH(int, resyncs);

    HeightDecoder decoder;
    Heights sink;
    for (const QByteArray &c : chunks)
        decoder.feed(c, sink);
    decoder.flush(sink);
    QCOMPARE(sink.values, shown);
    QCOMPARE(decoder.resyncs(), qint64(resyncs));
    QCOMPARE(decoder.records(), qint64(shown.size()));
}

void tst_HeightDecoder::chunkingDoesNotMatter()
{
    // Records with faults between them, fed whole, byte by byte and in uneven chunks.
    QByteArray stream;
    for (int i = 0; i < 200; ++i) {
        stream += rec(i * 97);
        if (i % 17 == 5)
            stream += QByteArray::fromHex("FE3301");
        if (i % 23 == 7)
            stream.chop(1);
    }
    const auto run = [&](int chunk) {
        HeightDecoder decoder;
        Heights sink;
        for (int at = 0; at < stream.size(); at += chunk)
            decoder.feed(stream.mid(at, chunk), sink);
        decoder.flush(sink);
        return qMakePair(sink.values, decoder.resyncs());
    };
    const auto whole = run(stream.size());
    QVERIFY(whole.first.size() > 150);
    QVERIFY(whole.second > 10);
    for (int chunk : {1, 5, 7, 64})
        QCOMPARE(run(chunk), whole);
}

void tst_HeightDecoder::aPauseBetweenChunksClosesARecord_data()
{
    // A record at the end of one chunk, then the next chunk `gap` µs later beginning with noise
    // (so that only the pause can confirm the record).
    QTest::addColumn<qint64>("gap");
    QTest::addColumn<QVector<float>>("shown");
    QTest::addRow("19.999 ms is no pause") << qint64(19999) << QVector<float>{1};
    QTest::addRow("20 ms is a pause") << qint64(20000) << QVector<float>{1, 2};
    QTest::addRow("an hour is a pause") << qint64(3600) * 1000 * 1000 << QVector<float>{1, 2};
}

void tst_HeightDecoder::aPauseBetweenChunksClosesARecord()
{
    QFETCH(qint64, gap);
    QFETCH(QVector<float>, shown);
    HeightDecoder decoder;
    Heights sink;
    const QByteArray first = rec(100) + rec(200);
    const QByteArray second = QByteArray::fromHex("0102") + rec(300);
    const qint64 at = 1000000;
    decoder.feedArrived(first.constData(), first.size(), at, sink);
    decoder.feedArrived(second.constData(), second.size(), at + gap, sink);
    QCOMPARE(sink.values, shown);

    // The feed that drives it for the window applies the same rule, with no timer involved: a
    // replay's stamps decide, not the pace it runs at.
    HeightFeed feed;
    feed.setPauseTimer(false);
    QVector<float> got = feed.feed(first, at);
    got += feed.feed(second, at + gap);
    QCOMPARE(got, shown);
}

void tst_HeightDecoder::lastRecordOfABurstShowsPromptly()
{
    HeightFeed decoder;
    QSignalSpy spy(&decoder, &HeightFeed::heightAfterPause);
    QVERIFY(spy.isValid());
    // The first record is confirmed by the second's lead byte and handed back; the second only by
    // the pause after it, which comes as a signal.
    QCOMPARE(decoder.feed(rec(100) + rec(200), 0), (QVector<float>{1}));
    QCOMPARE(spy.count(), 0);
    QVERIFY(spy.wait(1000));
    QCOMPARE(heights(spy), (QVector<float>{2}));
}

void tst_HeightDecoder::resyncsAreReportedAtMostOnceASecond()
{
    HeightFeed decoder;
    QSignalSpy reports(&decoder, &HeightFeed::resyncReport);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 10; ++i)
        decoder.feed(rec(100) + rec(200) + QByteArray::fromHex("55") + rec(300), 0);
    QCOMPARE(decoder.resyncs(), qint64(10));
    QCOMPARE(reports.count(), 1);
    QCOMPARE(reports.at(0).at(0).toInt(), 1);

    QVERIFY(reports.wait(3000));
    QVERIFY(clock.elapsed() >= HeightFeed::resyncReportMs - 50);
    QCOMPARE(reports.count(), 2);
    QCOMPARE(reports.at(1).at(0).toInt(), 9);
    QCOMPARE(reports.at(1).at(1).toLongLong(), qint64(10));
    QVERIFY(!reports.wait(1200));
}

void tst_HeightDecoder::resetDropsAPartialRecord()
{
    HeightDecoder decoder;
    Heights sink;
    decoder.feed(rec(100) + rec(200).left(3), sink);
    QCOMPARE(decoder.rxRecordState(), 1);
    QCOMPARE(decoder.rxRecord(), rec(200).left(3));
    decoder.reset();
    QCOMPARE(decoder.rxRecordState(), 0);
    QVERIFY(decoder.rxRecord().isEmpty());
    decoder.feed(rec(300).mid(3) + rec(400), sink);
    decoder.flush(sink);
    QCOMPARE(sink.values, (QVector<float>{1, 4}));
    QCOMPARE(decoder.resyncs(), qint64(0));
}

QTEST_GUILESS_MAIN(tst_HeightDecoder)
#include "tst_heightdecoder.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The tracker frame decoder as a plain class, held against a whole-stream reference scan for
// streams full of noise and for every way of cutting them into chunks.
#include <QRandomGenerator>
#include <QtTest>

#include "tests/support/trackereventlog.h"
#include "tests/support/trackerreference.h"
#include "tools/devsim/deviceframes.h"
#include "viewer_ext/trackerframedecoder.h"

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

QByteArray decodeInCuts(const QByteArray &stream, const QVector<int> &cuts)
{
    TrackerFrameDecoder decoder;
    TrackerEventLog log;
    int pos = 0;
    for (int i = 0; pos < stream.size(); ++i) {
        const int n = cuts.isEmpty() ? stream.size() : cuts.at(i % cuts.size());
        decoder.feed(stream.constData() + pos, qMin(n, stream.size() - pos), log);
        pos += n;
        if (decoder.bufferedBytes() > TrackerFrameDecoder::frameSize - 1)
            return "buffer overrun";
    }
    return log.events;
}

int frameCount(const QByteArray &events)
{
    int n = 0;
    for (int i = 0; i < events.size(); i += 1 + TrackerFrameDecoder::frameSize)
        n += events.at(i) == 'F' ? 1 : 0;
    return n;
}

const QByteArray result5 = hex("AAAA0D07051ED20400001 40D5555");
const QByteArray object7 = hex("AAAA0C07071ED2040007E2E45555");

} // namespace

class tst_TrackerFrameDecoder : public QObject
{
    Q_OBJECT

private slots:
    void matchesReference_data();
    void matchesReference();
    void randomNoiseMatchesReference_data();
    void randomNoiseMatchesReference();
    void stateBetweenChunks();
};

// Each stream is ten result frames, each after the same noise, as a line would bring them.
void tst_TrackerFrameDecoder::matchesReference_data()
{
    QTest::addColumn<QByteArray>("noise");
    QTest::addColumn<int>("frames");

    QByteArray badEnd = object7;
    badEnd[13] = 0;
    QByteArray badCrc = object7;
    badCrc[11] = char(0x99);

    QTest::addRow("no noise") << QByteArray() << 10;
    QTest::addRow("55 55") << hex("5555") << 10;
    QTest::addRow("AA") << hex("AA") << 10;
    QTest::addRow("00 AA") << hex("00AA") << 10;
    QTest::addRow("AA AA 01 02") << hex("AAAA0102") << 10;
    QTest::addRow("AA AA AA") << hex("AAAAAA") << 10;
    QTest::addRow("first 7 bytes of a frame") << result5.left(7) << 10;
    QTest::addRow("first 13 bytes of a frame") << result5.left(13) << 10;
    QTest::addRow("a frame with a bad end") << badEnd << 10;
    QTest::addRow("a frame with a bad checksum") << badCrc << 10;
    QTest::addRow("a fake start and 12 random bytes") << hex("AAAA3C91F00E5A77A5C3195501") << 10;
    QTest::addRow("AA AA then the end bytes") << hex("AAAA5555") << 10;
    QTest::addRow("55 AA 55 AA") << hex("55AA55AA") << 10;
}

void tst_TrackerFrameDecoder::matchesReference()
{
    QFETCH(QByteArray, noise);
    QFETCH(int, frames);
    QByteArray stream;
    for (int i = 0; i < 10; ++i)
        stream += noise + result5;

    const QByteArray reference = trackerReferenceScan(stream);
    QCOMPARE(frameCount(reference), frames);
    const QVector<QVector<int>> cuttings{{}, {1}, {2}, {3}, {5}, {13}, {14}, {15}, {7, 1, 20}};
    for (const QVector<int> &cuts : cuttings)
        QCOMPARE(decodeInCuts(stream, cuts), reference);
}

void tst_TrackerFrameDecoder::randomNoiseMatchesReference_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("syncHeavy");
    for (quint32 seed = 1; seed <= 40; ++seed) {
        QTest::addRow("bytes of every value, seed %u", seed) << seed << false;
        QTest::addRow("mostly AA, 55 and 00, seed %u", seed) << seed << true;
    }
}

// Valid frames with bursts of noise, damaged frames and partial frames between them; every good
// frame that the noise cannot have formed a valid frame with must come out.
void tst_TrackerFrameDecoder::randomNoiseMatchesReference()
{
    QFETCH(quint32, seed);
    QFETCH(bool, syncHeavy);
    QRandomGenerator random(seed);
    const auto noiseByte = [&]() -> char {
        if (syncHeavy) {
            static const char common[] = {char(0xAA), char(0x55), 0};
            return random.bounded(4) < 3 ? common[random.bounded(3)] : char(random.bounded(256));
        }
        return char(random.bounded(256));
    };
    QByteArray stream;
    for (int i = 0; i < 200; ++i) {
        QByteArray payload(7, 0);
        for (char &c : payload)
            c = char(random.bounded(256));
        QByteArray frame = DeviceFrames::trackerFrame(quint16(0x070B + random.bounded(3)), payload);
        switch (random.bounded(6)) {
        case 0: // a damaged frame
            frame[int(random.bounded(2, 14))] = noiseByte();
            break;
        case 1: // the head of a frame
            frame.truncate(int(random.bounded(1, 14)));
            break;
        case 2: // a burst of noise before the frame
            for (int n = int(random.bounded(1, 30)); n > 0; --n)
                stream.append(noiseByte());
            break;
        default:
            break;
        }
        stream += frame;
    }

    const QByteArray reference = trackerReferenceScan(stream);
    QVERIFY(frameCount(reference) > 100);
    QVector<int> cuts;
    for (int i = 0; i < 16; ++i)
        cuts.append(int(random.bounded(1, 40)));
    QCOMPARE(decodeInCuts(stream, {}), reference);
    QCOMPARE(decodeInCuts(stream, {1}), reference);
    QCOMPARE(decodeInCuts(stream, cuts), reference);
}

// The hunting and collecting states carry over between chunks; a failed candidate's tail can
// leave the decoder collecting or holding one sync byte.
void tst_TrackerFrameDecoder::stateBetweenChunks()
{
    TrackerFrameDecoder decoder;
    TrackerEventLog log;
    decoder.feed(hex("01AA"), log);
    QCOMPARE(decoder.syncCount(), 1);
    QCOMPARE(decoder.rxState(), 0);
    decoder.feed(hex("AA0D"), log);
    QCOMPARE(decoder.rxState(), 1);
    QCOMPARE(decoder.rxBuffer(), hex("AAAA0D"));

    // 14 bytes whose end is wrong and whose last byte is a sync byte: one byte stays held.
    decoder.reset();
    decoder.feed(hex("AAAA0102030405060708090A0BAA"), log);
    QCOMPARE(log.events.left(1), QByteArray("E"));
    QCOMPARE(decoder.rxBuffer(), hex("AA"));
    QCOMPARE(decoder.syncCount(), 1);
    decoder.feed(result5.mid(1), log);
    QCOMPARE(frameCount(log.events), 1);
    QCOMPARE(decoder.bufferedBytes(), 0);
    QCOMPARE(decoder.resyncs(), 1);
}

QTEST_GUILESS_MAIN(tst_TrackerFrameDecoder)
#include "tst_trackerframedecoder.moc"

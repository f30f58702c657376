// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder's reading of its input: a recording told from raw bytes by its first bytes however
// the input is cut, taken apart record by record, and refused where the windows refuse it.
#include <QtEndian>
#include <QtTest>

#include "tools/decode/capturestream.h"

namespace {

// Feeds hand-built inputs to CaptureStream and compares what comes out as lists of plain text.
// header() and record() lay out the bytes, and read() pushes the pieces through take(), ends with
// finish() and turns the callbacks and the error into strings. One test expects the same list for
// every cut of an input; the other gives whole inputs together with the two constructor switches.
QByteArray header(qint64 startMs, quint16 version = 1, const QByteArray &magic = QByteArray("VNDRCAP\0", 8))
{
    QByteArray bytes = magic;
    char rest[10];
    qToLittleEndian<quint16>(version, rest);
    qToLittleEndian<qint64>(startMs, rest + 2);
    return bytes + QByteArray(rest, sizeof rest);
}

// A claimed length of 0 or more goes into the head in place of the real one, so a record can lie
// about its size. The head takes 12 bytes: 8 for the time and 4 for the length.
QByteArray record(qint64 micros, const QByteArray &payload, qint64 claimed = -1)
{
    char head[12];
    qToLittleEndian<qint64>(micros, head);
    qToLittleEndian<quint32>(quint32(claimed < 0 ? payload.size() : claimed), head + 8);
    return QByteArray(head, sizeof head) + payload;
}

// What the stream made of the input, one text per piece: "raw:<hex>" or "<micros>:<hex>", and
// "error:<text>" where it stopped.
QStringList read(const QList<QByteArray> &pieces, bool raw = false, bool expectRecording = false)
{
    QStringList got;
    CaptureStream stream(raw, expectRecording);
    QByteArray rawBytes;
    // The callbacks are set before the first take(), because pieces are reported while they are
    // being taken.
    stream.onRaw = [&](const char *data, int size) { rawBytes.append(data, size); };
    stream.onRecord = [&](qint64 micros, const char *data, int size) {
        got << QStringLiteral("%1:%2").arg(micros).arg(QString::fromLatin1(QByteArray(data, size).toHex()));
    };
    bool ok = true;
    for (const QByteArray &piece : pieces) {
        ok = stream.take(piece.constData(), piece.size());
        if (!ok)
            break;
    }
    // Input that merely stops too early can be refused only here, as take() cannot know that
    // nothing more follows. After a failed take() this is skipped, so one error is listed.
    if (ok)
        ok = stream.finish();
    // Raw bytes may come in any pieces; only their whole counts.
    if (!rawBytes.isEmpty())
        got.prepend(QStringLiteral("raw:") + QString::fromLatin1(rawBytes.toHex()));
    if (!ok)
        got << QStringLiteral("error:") + stream.error();
    return got;
}

const qint64 start = 1700000000000;

} // namespace

class tst_CaptureStream : public QObject
{
    Q_OBJECT

private slots:
    void anyCutGivesTheSameRecords_data();
    void anyCutGivesTheSameRecords();
    void inputs_data();
    void inputs();
};

void tst_CaptureStream::anyCutGivesTheSameRecords_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("expected");
    // Two records share the time 1500, so equal times are accepted. The 40 bytes of 0x33 print as
    // 80 characters, two hex digits each.
    QTest::addRow("recording") << header(start) + record(0, "\xAA\xAA\x01") + record(1500, "\x02")
                    + record(1500, QByteArray(40, '\x33'))
                               << QStringList{"0:aaaa01", "1500:02", "1500:" + QString(80, QLatin1Char('3'))};
    QTest::addRow("empty recording") << header(start) << QStringList();
    QTest::addRow("raw bytes") << QByteArray("\xAA\xAA\x0B\x07\x03\x00\x00\x00\x00\x00\x00\x03\x55\x55", 14)
                               << QStringList{"raw:aaaa0b0703000000000000035555"};
    // These four bytes agree with the magic as far as they go, yet an input that ends here counts
    // as raw bytes and not as a recording cut off.
    QTest::addRow("raw bytes shorter than a magic") << QByteArray("VNDR", 4) << QStringList{"raw:564e4452"};
}

// The pieces a pipe happens to deliver: every cut into two, and byte by byte.
void tst_CaptureStream::anyCutGivesTheSameRecords()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, expected);
    QCOMPARE(read({input}), expected);
    // The cut runs from 0 to the full size inclusive, so an empty first piece and an empty last
    // piece are tried as well.
    for (int cut = 0; cut <= input.size(); ++cut)
        QCOMPARE(read({input.left(cut), input.mid(cut)}), expected);
    QList<QByteArray> bytes;
    for (const char c : input)
        bytes << QByteArray(1, c);
    QCOMPARE(read(bytes), expected);
}

void tst_CaptureStream::inputs_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("raw");
    QTest::addColumn<bool>("expectRecording");
    QTest::addColumn<QStringList>("expected");

    // With the 18-byte header before it, this 13-byte record (12 of head, 1 of payload) puts the
    // second record at byte 31, the offset the messages below name.
    const QByteArray oneRecord = record(0, "\x01");
    QTest::addRow("one letter of the magic wrong")
            << header(start, 1, QByteArray("VNDRCAQ\0", 8)) + oneRecord << false << false
            << QStringList{"error:a damaged recording: it begins with \"VNDRCAQ\\x00\", not the recording's "
                           "\"VNDRCAP\\0\" (--raw reads it as raw bytes)"};
    QTest::addRow("the damaged magic read raw when asked")
            << QByteArray("VNDRCAQ\0", 8) << true << false << QStringList{"raw:564e445243415100"};
    QTest::addRow("a recording read raw when asked")
            << header(0) << true << false << QStringList{"raw:" + QString::fromLatin1(header(0).toHex())};
    QTest::addRow("another version") << header(start, 2) + oneRecord << false << false
                                     << QStringList{"error:capture format version 2, this program reads 1"};
    QTest::addRow("start at INT64_MAX")
            << header(std::numeric_limits<qint64>::max()) + oneRecord << false << false
            << QStringList{"error:the recording's start time (9223372036854775807 ms since 1970) is outside the "
                           "years 1-9999"};
    QTest::addRow("start at INT64_MIN")
            << header(std::numeric_limits<qint64>::min()) + oneRecord << false << false
            << QStringList{"error:the recording's start time (-9223372036854775808 ms since 1970) is outside the "
                           "years 1-9999"};
    QTest::addRow("start on the last millisecond of 9999")
            << header(253402300799999LL) + oneRecord << false << false << QStringList{"0:01"};
    // The start lies 999 ms before the last accepted millisecond. The record at 0 still fits and
    // is delivered; 2000000 µs is two seconds later and crosses the limit.
    QTest::addRow("a record beyond the year 9999")
            << header(253402300799000LL) + oneRecord + record(2000000, "\x02") << false << false
            << QStringList{"0:01", "error:record 2 at byte 31 has time 2000000 µs, beyond the year 9999"};
    QTest::addRow("time going back") << header(start) + record(500, "\x01") + record(400, "\x02") << false << false
                                     << QStringList{"500:01",
                                                    "error:record 2 at byte 31 has time 400 µs, before the previous "
                                                    "500 µs"};
    QTest::addRow("a record of no bytes") << header(start) + record(0, QByteArray()) << false << false
                                          << QStringList{"error:record 1 at byte 18 claims 0 bytes (allowed "
                                                         "1..1048576)"};
    // Only one payload byte follows, but the message is about the claim and not about a cut-off
    // record: the length is judged before its bytes are awaited.
    QTest::addRow("a length beyond the limit")
            << header(start) + record(0, "\x01", 1048577) << false << false
            << QStringList{"error:record 1 at byte 18 claims 1048577 bytes (allowed 1..1048576)"};
    // The whole record would be 14 bytes; 13 leave its head complete and one of the two payload
    // bytes.
    QTest::addRow("cut inside a record") << header(start) + oneRecord + record(9, "\x02\x03").left(13) << false << false
                                         << QStringList{"0:01", "error:record 2 at byte 31 is cut off (1 of 2 bytes)"};
    QTest::addRow("cut inside a record's header")
            << header(start) + oneRecord.left(5) << false << false
            << QStringList{"error:record 1 at byte 18 is cut off (5 of 12 header bytes)"};
    QTest::addRow("cut inside the header") << header(start).left(12) << false << false
                                           << QStringList{"error:a recording cut off inside its header (12 of 18 "
                                                          "bytes)"};
    // The last switch makes other bytes an error; without it the same eight bytes would be taken
    // as raw.
    QTest::addRow("a .vcap name with other bytes")
            << QByteArray("\xAA\xAA\x0B\x07\x03\x00\x00\x00", 8) << false << true
            << QStringList{"error:not a recording: it begins with \"\\xaa\\xaa\\x0b\\x07\\x03\\x00\\x00\\x00\", not "
                           "\"VNDRCAP\\0\" (--raw reads it as raw bytes)"};
}

void tst_CaptureStream::inputs()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, raw);
    QFETCH(bool, expectRecording);
    QFETCH(QStringList, expected);
    QCOMPARE(read({input}, raw, expectRecording), expected);
}

QTEST_GUILESS_MAIN(tst_CaptureStream)
#include "tst_capturestream.moc"

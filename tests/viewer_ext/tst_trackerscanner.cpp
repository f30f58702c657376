// SPDX-License-Identifier: GPL-3.0-or-later
// viewer_ext's index of a recording: its trouble marks are what vandor-decode --failures reports
// for the same file, its totals are the decoder's, every checkpoint decodes on as the whole file
// does, and it stays within 2 % of the file's size.
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "capture/captureindex.h"
#include "capture/capturereader.h"
#include "tests/support/linerecording.h"
#include "viewer_ext/trackerscanner.h"

// Writes a synthetic recording for each data row, indexes it with CaptureIndex and TrackerScanner,
// and runs the decoder program on the same file as an independent reference. Both sides become
// maps from time and kind to a count, compared entry by entry, or group by group where marks were
// merged. Gaps and damage are checked against the recording's own settings instead. Last, the file
// is read again from its checkpoints. The metatype lets a LineRecording travel through a QtTest
// data column.
Q_DECLARE_METATYPE(LineRecording)

namespace {

// "micros kind" -> count, for the troubles both sides know.
using Troubles = QMap<QString, qint64>;

// Zeros pad the time to 12 digits, so the text order of a QMap is also the order in time: 1500000
// and crc_error give "000001500000 crc_error". The test takes keys apart with left(12) and
// mid(13), so width and blank must stay. Holds for times below 10^12 microseconds, about 11 days.
QString key(qint64 micros, const char *kind)
{
    return QStringLiteral("%1 %2").arg(micros, 12, 10, QLatin1Char('0')).arg(QLatin1String(kind));
}

// Adds up the counts, not the marks, as one mark may stand for several failures. Other kinds of
// mark are left out because decodeFailures() collects these two alone.
Troubles indexTroubles(const CaptureIndex &index)
{
    Troubles out;
    for (int i = 0; i < index.markCount(); ++i) {
        const CaptureIndex::Mark m = index.mark(i);
        if (m.kind == CaptureScanner::ChecksumError)
            out[key(m.micros, "crc_error")] += m.count;
        else if (m.kind == CaptureScanner::EndSequenceError)
            out[key(m.micros, "end_error")] += m.count;
    }
    return out;
}

struct Decoded
{
    Troubles troubles;
    QString counts;
};

// Failure rows come from standard output, the summary from standard error. If the program can't be
// started or runs longer than a minute, both fields come back empty, which the caller has to
// check.
Decoded decodeFailures(const QString &file)
{
    Decoded out;
    QProcess process;
    process.start(QStringLiteral(VANDOR_DECODE_PATH), {QStringLiteral("--failures"), file});
    if (!process.waitForFinished(60000))
        return out;
    const QList<QByteArray> rows = process.readAllStandardOutput().trimmed().split('\n');
    for (int i = 1; i < rows.size(); ++i) {
        const QList<QByteArray> fields = rows.at(i).split(',');
        const QByteArray kind = fields.value(0);
        // The seconds are rounded to whole microseconds, not cut off: a product such as
        // 1234566.9999 must become 1234567, or the key would miss the mark's by one.
        if (kind == "crc_error" || kind == "end_error")
            out.troubles[key(qRound64(fields.value(2).toDouble() * 1e6), kind.constData())] += 1;
    }
    out.counts = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return out;
}

} // namespace

class TestTrackerScanner : public QObject
{
    Q_OBJECT

private slots:
    void indexOfRecording_data();
    void indexOfRecording();

private:
    QTemporaryDir dir;
};

void TestTrackerScanner::indexOfRecording_data()
{
    QTest::addColumn<LineRecording>("recording");
    QTest::addColumn<bool>("merged");

    LineRecording clean;
    clean.seconds = 40;
    QTest::addRow("clean") << clean << false;

    LineRecording noisy = clean;
    noisy.seed = 7;
    noisy.faults.badCrc = 0.01;
    noisy.faults.badEnd = 0.004;
    noisy.faults.stray = 0.001;
    noisy.faults.loseByte = 0.001;
    QTest::addRow("noisy") << noisy << false;
    // More trouble than the index's room holds as marks: those of a kind within a second merge.
    LineRecording worse = noisy;
    worse.faults.badCrc = 0.03;
    worse.faults.stray = 0.02;
    worse.faults.fakeFrames = 0.01;
    QTest::addRow("noisier than the marks' room") << worse << true;

    LineRecording gaps = clean;
    gaps.seed = 3;
    gaps.seconds = 60;
    // The second number is a length in seconds: 1.5 and 20 must come out as marks, 0.5 is too
    // short for one.
    gaps.gaps = {{5, 1.5}, {12, 20}, {40, 0.5}};
    QTest::addRow("gaps") << gaps << false;

    LineRecording damaged = noisy;
    damaged.seed = 11;
    damaged.damagedEnd = true;
    QTest::addRow("damaged at the end") << damaged << false;
}

void TestTrackerScanner::indexOfRecording()
{
    QFETCH(LineRecording, recording);
    QFETCH(bool, merged);
    const QString file = dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + ".vcap");
    QString error;
    QVERIFY2(recording.write(file, &error), qPrintable(error));

    TrackerScanner scanner;
    CaptureIndex index;
    QVERIFY2(index.build(file, scanner), qPrintable(index.errorString()));
    QVERIFY(index.isUsable());

    // The marks of rejected candidates are the decoder's failure rows, record by record.
    const Decoded decoded = decodeFailures(file);
    // Without this check a decoder that never ran would pass for the clean recording, where both
    // maps are empty anyway.
    QVERIFY2(!decoded.counts.isEmpty(), "vandor-decode said nothing");
    const Troubles marked = indexTroubles(index);
    QVERIFY2(index.marksMerged() == merged, qPrintable(QStringLiteral("%1 marks in %2 bytes").arg(index.markCount()).arg(QFileInfo(file).size())));
    if (!merged) {
        QCOMPARE(marked.keys(), decoded.troubles.keys());
        QCOMPARE(marked, decoded.troubles);
    } else {
        // Each failure is counted by the last mark of its kind at or before it, and the counts add up.
        QMap<QString, qint64> byMark;
        // Say a crc_error mark at 2.0 s has a count of 3: failures of that kind at 2.0, 2.3 and
        // 2.7 s are then booked to it in byMark. A mark that covers no failure would be missing
        // there, so the comparison also finds surplus marks.
        qint64 decodedCount = 0;
        for (auto it = decoded.troubles.cbegin(); it != decoded.troubles.cend(); ++it) {
            decodedCount += it.value();
            const qint64 micros = it.key().left(12).toLongLong();
            const QString kind = it.key().mid(13);
            QString covering;
            // Keys are in time order, so the walk stops at the first mark later than the failure,
            // and the last match is the nearest.
            for (auto m = marked.cbegin(); m != marked.cend() && m.key().left(12).toLongLong() <= micros; ++m) {
                if (m.key().mid(13) == kind)
                    covering = m.key();
            }
            QVERIFY2(!covering.isEmpty(), qPrintable(it.key()));
            byMark[covering] += it.value();
        }
        QCOMPARE(byMark, marked);
        qint64 markedCount = 0;
        for (auto it = marked.cbegin(); it != marked.cend(); ++it)
            markedCount += it.value();
        QCOMPARE(markedCount, decodedCount);
    }
    if (recording.faults.badCrc > 0)
        QVERIFY(marked.size() > 100);

    // The totals are the decoder's.
    const CaptureScanner::Counts totals = index.totals();
    QVERIFY2(decoded.counts.contains(QStringLiteral("%1 bytes, %2 frames, %3 end-sequence errors, %4 checksum errors")
                                               .arg(totals.bytes)
                                               .arg(totals.frames)
                                               .arg(totals.endErrors)
                                               .arg(totals.crcErrors)),
             qPrintable(decoded.counts));

    // Silences longer than a second, and the damage, are marks of their own.
    QList<qint64> gapMs;
    int damage = 0;
    int incomplete = 0;
    for (int i = 0; i < index.markCount(); ++i) {
        const CaptureIndex::Mark m = index.mark(i);
        // A gap's count is its length in milliseconds, not a number of troubles.
        if (m.kind == CaptureScanner::Gap)
            gapMs << m.count;
        damage += m.kind == CaptureScanner::Damage;
        incomplete += m.kind == CaptureScanner::IncompleteMeasurement;
    }
    QList<qint64> expectedGaps;
    for (const auto &gap : recording.gaps) {
        if (gap.second > 1)
            expectedGaps << qint64(gap.second * 1000);
    }
    QCOMPARE(gapMs.size(), expectedGaps.size());
    // A mark may be up to 11 ms longer than the gap but not shorter: 1500 ms may read 1500 to
    // 1511.
    for (int i = 0; i < gapMs.size(); ++i)
        QVERIFY2(gapMs.at(i) >= expectedGaps.at(i) && gapMs.at(i) <= expectedGaps.at(i) + 11,
                 qPrintable(QStringLiteral("gap of %1 ms marked as %2 ms").arg(expectedGaps.at(i)).arg(gapMs.at(i))));
    QCOMPARE(damage, recording.damagedEnd ? 1 : 0);
    // A damaged end doesn't make build() fail; it shows in the end status and in one mark.
    QCOMPARE(index.endStatus() == CaptureReader::Ok, !recording.damagedEnd);
    if (recording.faults.loseByte > 0)
        QVERIFY(incomplete > 0);
    else if (recording.faults.badCrc == 0)
        QCOMPARE(incomplete, 0);

    // Every checkpoint decodes on as the whole file does.
    QVERIFY(index.checkpoints().size() > 5);
    CaptureReader reader;
    QVERIFY(reader.open(file));
    const CaptureScanner::Mark none = [](CaptureScanner::Trouble) {};
    for (const CaptureIndex::Checkpoint &c : index.checkpoints()) {
        // The scanner is new for every checkpoint and knows nothing of the bytes before it, so a
        // checkpoint has to lie where scanning can start without earlier state. The reader is
        // shared and placed anew by seekTo().
        TrackerScanner fresh;
        fresh.begin(index.startMsecsSinceEpoch());
        QVERIFY(reader.seekTo(c.offset, c.records, c.lastMicros));
        CaptureReader::Record record;
        while (reader.next(&record))
            fresh.feed(record.bytes, record.micros, none);
        const CaptureScanner::Counts rest = fresh.counts();
        // With 400 frames counted up to the checkpoint and 1000 in total, the fresh scanner must
        // find 600. A frame cut in two by the checkpoint would upset these sums.
        QCOMPARE(c.counts.frames + rest.frames, totals.frames);
        QCOMPARE(c.counts.bytes + rest.bytes, totals.bytes);
        QCOMPARE(c.counts.crcErrors + rest.crcErrors, totals.crcErrors);
        QCOMPARE(c.counts.endErrors + rest.endErrors, totals.endErrors);
    }

    // The index holds at most 2 % of the file.
    const qint64 size = QFileInfo(file).size();
    // Multiplying by 50 keeps the 2 % in whole numbers: a file of 100000 bytes allows 2000.
    QVERIFY2(index.memoryBytes() * 50 <= size,
             qPrintable(QStringLiteral("%1 bytes for a file of %2").arg(index.memoryBytes()).arg(size)));
}

QTEST_GUILESS_MAIN(TestTrackerScanner)
#include "tst_trackerscanner.moc"

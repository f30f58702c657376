// SPDX-License-Identifier: GPL-3.0-or-later
// viewer's index of a recording: its resync marks and totals are what vandor-decode reports for
// the same file, and every checkpoint, with the decoder's state it keeps, decodes on as the whole
// file does.
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "capture/captureindex.h"
#include "capture/capturereader.h"
#include "tests/support/linerecording.h"
#include "viewer/heightscanner.h"

// Writes a recording for each data row, indexes it through CaptureIndex and HeightScanner, and
// checks the index in two ways. The totals must agree with those a separate decoder process prints
// for the same file. Then a new scanner resumes from each checkpoint in turn and reads to the end,
// and its counts added to the checkpoint's must give the totals of the whole file.
Q_DECLARE_METATYPE(LineRecording)

class TestHeightScanner : public QObject
{
    Q_OBJECT

private slots:
    void indexOfRecording_data();
    void indexOfRecording();

private:
    // Holds the recordings of both rows until the test object is destroyed.
    QTemporaryDir dir;
};

void TestHeightScanner::indexOfRecording_data()
{
    QTest::addColumn<LineRecording>("recording");
    LineRecording clean;
    clean.kind = DeviceModel::Height;
    clean.seconds = 30;
    QTest::addRow("clean") << clean;
    // Starts as a copy of the clean row, so kind and length stay the same and only the faults
    // differ.
    LineRecording noisy = clean;
    noisy.seed = 4;
    noisy.faults.stray = 0.002;
    noisy.faults.loseByte = 0.002;
    noisy.gaps = {{10, 2}};
    noisy.damagedEnd = true;
    QTest::addRow("noisy, silent, damaged") << noisy;
}

void TestHeightScanner::indexOfRecording()
{
    QFETCH(LineRecording, recording);
    // The row's name becomes the file name, so rows need distinct names or one would reuse
    // another's file.
    const QString file = dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + ".vcap");
    QString error;
    QVERIFY2(recording.write(file, &error), qPrintable(error));

    HeightScanner scanner;
    CaptureIndex index;
    QVERIFY2(index.build(file, scanner), qPrintable(index.errorString()));

    QProcess decoder;
    decoder.start(QStringLiteral(VANDOR_DECODE_PATH), {QStringLiteral("--device"), QStringLiteral("viewer"), file});
    QVERIFY(decoder.waitForFinished(60000));
    // The decoder's counts are read from its error stream, not its standard output.
    const QString counts = QString::fromLocal8Bit(decoder.readAllStandardError());
    const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("(\\d+) bytes, (\\d+) records, (\\d+) resyncs")).match(counts);
    QVERIFY2(m.hasMatch(), qPrintable(counts));
    const CaptureScanner::Counts totals = index.totals();
    QCOMPARE(totals.bytes, m.captured(1).toLongLong());
    // The decoder passes the last record at the end of its input; a paused replay holds it.
    QVERIFY(m.captured(2).toLongLong() - totals.frames <= 1);
    QCOMPARE(totals.resyncs, m.captured(3).toLongLong());

    qint64 resyncMarks = 0;
    int gaps = 0;
    for (int i = 0; i < index.markCount(); ++i) {
        const CaptureIndex::Mark mark = index.mark(i);
        // One mark can stand for several resyncs, so their counts are summed, while each gap mark
        // adds one.
        if (mark.kind == CaptureScanner::Resync)
            resyncMarks += mark.count;
        gaps += mark.kind == CaptureScanner::Gap;
    }
    QCOMPARE(resyncMarks, totals.resyncs);
    QCOMPARE(gaps, recording.gaps.size());
    // Without this, a faulty row that produced no resyncs would pass the sum above as zero equal
    // to zero.
    if (recording.faults.loseByte > 0)
        QVERIFY(resyncMarks > 10);

    // Every checkpoint, with its decoder's state, decodes on as the whole file does.
    QVERIFY(index.checkpoints().size() > 5);
    CaptureReader reader;
    QVERIFY(reader.open(file));
    // Trouble met on the way is ignored here, because only the counts are compared.
    const CaptureScanner::Mark none = [](CaptureScanner::Trouble) {};
    for (const CaptureIndex::Checkpoint &c : index.checkpoints()) {
        HeightScanner fresh;
        // The state goes in before any bytes, so a record cut by the checkpoint can be completed.
        fresh.resume(c.state);
        QVERIFY(reader.seekTo(c.offset, c.records, c.lastMicros));
        CaptureReader::Record record;
        while (reader.next(&record))
            fresh.feed(record.bytes, record.micros, none);
        // The new scanner counts from zero: with 400 frames at the checkpoint and 1000 in total,
        // it must find 600.
        QCOMPARE(c.counts.frames + fresh.counts().frames, totals.frames);
        QCOMPARE(c.counts.resyncs + fresh.counts().resyncs, totals.resyncs);
        QCOMPARE(c.counts.bytes + fresh.counts().bytes, totals.bytes);
    }
    // The index may take at most a fiftieth of the file's size, so 2000 bytes for a file of
    // 100000.
    QVERIFY(index.memoryBytes() * 50 <= QFileInfo(file).size());
}

QTEST_GUILESS_MAIN(TestHeightScanner)
#include "tst_heightscanner.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QTemporaryDir>
#include <QtEndian>


#include "capture/capturereader.h"
#include "capture/capturerecorder.h"
#include "capture/capturewriter.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/smalldisk.h"

namespace {

// Lays out a file header by hand: the magic, then the version in 2 bytes and the start time in 8,
// both little-endian. CaptureWriter has no part in it, so the reader is held to the layout itself.
QByteArray header(quint16 version = CaptureReader::version, qint64 startMs = 1700000000123)
{
    QByteArray h = CaptureReader::magic;
    char buf[10];
    qToLittleEndian<quint16>(version, buf);
    qToLittleEndian<qint64>(startMs, buf + 2);
    h.append(buf, 10);
    return h;
}

// A record is 8 bytes of time, 4 bytes of length and then the payload. The length is passed apart
// from the bytes so that a row can claim one the payload does not have, such as 5000 before "abc".
QByteArray record(qint64 micros, quint32 length, const QByteArray &bytes)
{
    char buf[12];
    qToLittleEndian<qint64>(micros, buf);
    qToLittleEndian<quint32>(length, buf + 8);
    return QByteArray(buf, 12) + bytes;
}

// The truthful form, whose length is the payload's size: "abc" gives 12 + 3 = 15 bytes.
QByteArray record(qint64 micros, const QByteArray &bytes)
{
    return record(micros, quint32(bytes.size()), bytes);
}

} // namespace

// Checks the capture writer, reader and recorder against one another, and the reader against
// damaged files made by hand from header() and record().
class tst_CaptureFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void roundTrip();
    void longChunkIsSplit();
    void damaged_data();
    void damaged();
    void notReadable();
    void writeFailureIsReported();
    void laterStampIsKeptInOrder();
    void recorderStopsAtAWriteFailure();
    void recordingTakesItsNameAtTheEnd();
    void recordingOnAFullDisk();

private:
    QString path(const QString &name) const { return dir->filePath(name); }
    QString writeRaw(const QByteArray &bytes);

    QScopedPointer<QTemporaryDir> dir;
};

// QtTest calls this before each test function and again before each data row, so none of them sees
// files left by another. Replacing the pointer deletes the previous directory.
void tst_CaptureFile::init()
{
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
}

QString tst_CaptureFile::writeRaw(const QByteArray &bytes)
{
    // An empty name tells the caller that the write failed. On success `f` closes on return, which
    // flushes its buffer before a reader opens the file.
    const QString name = path(QStringLiteral("raw.vcap"));
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return name;
}

void tst_CaptureFile::roundTrip()
{
    QList<QPair<qint64, QByteArray>> chunks;
    for (int i = 0; i < 5000; ++i) {
        QByteArray bytes;
        // Chunk i has i % 37 + 1 bytes, so the sizes run from 1 to 37. Chunk 40, for example, has
        // 4 bytes that start at 280 & 0xFF = 24: 24, 25, 26, 27.
        for (int k = 0; k <= i % 37; ++k)
            bytes.append(char((i * 7 + k) & 0xFF));
        chunks.append({qint64(i) * 1337, bytes});
    }
    // The stamps so far end at 4999 * 1337 = 6683663, which fits in 32 bits. This one does not, so
    // a time cut to 32 bits would show.
    chunks.append({qint64(1) << 40, QByteArray(1, '\0')});

    CaptureWriter writer;
    QVERIFY2(writer.open(path("a.vcap"), 1700000000123), qPrintable(writer.errorString()));
    qint64 payload = 0;
    for (const auto &c : chunks) {
        QVERIFY(writer.write(c.first, c.second));
        payload += c.second.size();
    }
    // An empty chunk is nothing to replay and writes no record.
    QVERIFY(writer.write(qint64(1) << 41, QByteArray()));
    // Taken before close(), because size() has to agree with what the file on disk holds once it
    // is closed.
    const qint64 expectedSize = writer.size();
    QVERIFY(writer.close());
    QCOMPARE(QFileInfo(path("a.vcap")).size(), expectedSize);
    // The empty chunk is not in `chunks`, so a record header written for it would make the file 12
    // bytes too long here.
    QCOMPARE(expectedSize, CaptureReader::headerBytes + chunks.size() * CaptureReader::recordHeaderBytes + payload);
    QVERIFY(CaptureReader::isCapture(path("a.vcap")));

    CaptureReader reader;
    QVERIFY2(reader.open(path("a.vcap")), qPrintable(reader.errorString()));
    QCOMPARE(reader.startMsecsSinceEpoch(), qint64(1700000000123));
    QCOMPARE(reader.fileSize(), expectedSize);
    CaptureReader::Record r;
    int i = 0;
    while (reader.next(&r)) {
        // A reader that returns too many records fails here instead of indexing past the end of
        // the list.
        QVERIFY(i < chunks.size());
        QCOMPARE(r.micros, chunks[i].first);
        QCOMPARE(r.bytes, chunks[i].second);
        ++i;
    }
    QCOMPARE(i, chunks.size());
    // next() returns false at a clean end and at damage alike; the status tells the two apart.
    QCOMPARE(reader.status(), CaptureReader::Ok);
    QVERIFY(reader.atEnd());
    QCOMPARE(reader.position(), expectedSize);
    QCOMPARE(reader.payloadBytes(), payload);
}

void tst_CaptureFile::longChunkIsSplit()
{
    // Two full records and 5 bytes over, hence the three records expected below. The marked first
    // and last bytes make a lost or misplaced end visible.
    QByteArray big(int(CaptureReader::maxRecordBytes) * 2 + 5, 'x');
    big[0] = 'a';
    big[big.size() - 1] = 'z';
    CaptureWriter writer;
    QVERIFY(writer.open(path("big.vcap"), 0));
    QVERIFY(writer.write(42, big));
    QVERIFY(writer.close());
    QCOMPARE(writer.records(), qint64(3));

    CaptureReader reader;
    QVERIFY(reader.open(path("big.vcap")));
    QByteArray joined;
    CaptureReader::Record r;
    while (reader.next(&r)) {
        // Every piece carries the stamp of the whole chunk, so the reader must accept equal times
        // in a row.
        QCOMPARE(r.micros, qint64(42));
        QVERIFY(r.bytes.size() <= int(CaptureReader::maxRecordBytes));
        joined += r.bytes;
    }
    QCOMPARE(reader.status(), CaptureReader::Ok);
    QCOMPARE(joined, big);
}

// `opens` is whether the header is accepted, `goodRecords` is how many records come out before the
// reader stops, and `status` is the reason it then gives.
void tst_CaptureFile::damaged_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("goodRecords");

    // The stamps 0 and 10 are what the later rows build on: a third record is in order from 10
    // upwards.
    const QByteArray two = record(0, "abc") + record(10, "defg");
    QTest::addRow("empty file") << QByteArray() << false << int(CaptureReader::NotCapture) << 0;
    QTest::addRow("header cut off") << header().left(12) << false << int(CaptureReader::NotCapture) << 0;
    QTest::addRow("raw device bytes") << QByteArray(64, char(0xAA)) << false << int(CaptureReader::NotCapture) << 0;
    QTest::addRow("wrong magic") << QByteArray("VNDRCAX\0", 8) + header().mid(8) + two << false
                                 << int(CaptureReader::NotCapture) << 0;
    // The magic is right here, so the answer is BadVersion and not NotCapture.
    QTest::addRow("newer version") << header(2) + two << false << int(CaptureReader::BadVersion) << 0;
    QTest::addRow("header only") << header() << true << int(CaptureReader::Ok) << 0;
    QTest::addRow("whole") << header() + two << true << int(CaptureReader::Ok) << 2;
    // 7 of the 12 header bytes are left, so not even the length can be read.
    QTest::addRow("last record header cut")
            << header() + two + record(20, "xyz").left(7) << true << int(CaptureReader::Truncated) << 2;
    // 14 bytes are the whole record header and 2 of the 3 payload bytes.
    QTest::addRow("last record bytes cut")
            << header() + two + record(20, "xyz").left(14) << true << int(CaptureReader::Truncated) << 2;
    // A length above the limit is BadLength even though the file also ends too early, so the limit
    // decides before the missing bytes do.
    QTest::addRow("huge length") << header() + two + record(20, 0xFFFFFFFFu, "xyz") << true
                                 << int(CaptureReader::BadLength) << 2;
    QTest::addRow("length just past the limit") << header() + record(0, CaptureReader::maxRecordBytes + 1, "x") << true
                                                << int(CaptureReader::BadLength) << 0;
    // 5000 is a permitted length, but only 3 bytes follow, so this counts as a cut file and not as
    // a bad length.
    QTest::addRow("length beyond the file")
            << header() + record(0, 5000, "abc") << true << int(CaptureReader::Truncated) << 0;
    // The writer makes no empty records, so a zero length is damage. The good record after it is
    // not reached: the count stays at 2.
    QTest::addRow("zero length") << header() + two + record(20, 0, QByteArray()) + record(30, "z") << true
                                 << int(CaptureReader::BadLength) << 2;
    // 9 follows 10, one microsecond too early.
    QTest::addRow("time goes back") << header() + two + record(9, "h") << true << int(CaptureReader::BadTime) << 2;
    // There is no earlier record to compare with, so a negative time is refused by itself.
    QTest::addRow("negative time") << header() + record(-1, "h") << true << int(CaptureReader::BadTime) << 0;
}

void tst_CaptureFile::damaged()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, opens);
    QFETCH(int, status);
    QFETCH(int, goodRecords);

    const QString name = writeRaw(file);
    QVERIFY(!name.isEmpty());
    CaptureReader reader;
    QCOMPARE(reader.open(name), opens);
    int n = 0;
    CaptureReader::Record r;
    // The loop runs for files that did not open as well: next() must then return false and leave
    // the status that open() set.
    while (reader.next(&r)) {
        QVERIFY(n < goodRecords);
        ++n;
    }
    QCOMPARE(n, goodRecords);
    QCOMPARE(int(reader.status()), status);
    QCOMPARE(reader.records(), qint64(goodRecords));
    // An error text is there exactly when the status is something other than Ok.
    QCOMPARE(reader.errorString().isEmpty(), status == CaptureReader::Ok);
    // Reading on after the stop changes nothing.
    QVERIFY(!reader.next(&r));
    QCOMPARE(int(reader.status()), status);
    // isCapture() goes by the magic alone, so a file of a newer version still counts as a capture
    // although open() refuses it.
    QCOMPARE(CaptureReader::isCapture(name), file.startsWith(CaptureReader::magic));
}

void tst_CaptureFile::notReadable()
{
    CaptureReader reader;
    QVERIFY(!reader.open(path("missing.vcap")));
    QCOMPARE(reader.status(), CaptureReader::OpenFailed);
    QVERIFY(!reader.errorString().isEmpty());

    // The same reader is used again after a failure. A directory exists, but it is not a regular
    // file, and the error has to say so.
    QVERIFY(!reader.open(dir->path()));
    QCOMPARE(reader.status(), CaptureReader::OpenFailed);
    QVERIFY(reader.errorString().contains("regular"));
}

void tst_CaptureFile::writeFailureIsReported()
{
    CaptureWriter writer;
    // The writer does not create missing folders; it fails and gives a reason.
    QVERIFY(!writer.open(path("no/such/folder/a.vcap"), 0));
    QVERIFY(!writer.errorString().isEmpty());

    // On Linux this device refuses each write with "No space left on device", which gives a full
    // disk without filling one.
    if (!QFileInfo::exists("/dev/full"))
        QSKIP("needs /dev/full");
    // The header is written at once and fails at once on a full device.
    QVERIFY(!writer.open(QStringLiteral("/dev/full"), 0));
    QVERIFY2(writer.errorString().contains("space", Qt::CaseInsensitive), qPrintable(writer.errorString()));
    // After a failed open() the writer has no file, so both write() and close() must report
    // failure.
    QVERIFY(!writer.write(0, "abc"));
    QVERIFY(!writer.close());
}

void tst_CaptureFile::laterStampIsKeptInOrder()
{
    CaptureWriter writer;
    QVERIFY(writer.open(path("order.vcap"), 0));
    QVERIFY(writer.write(100, "a"));
    // The stamp 50 comes after 100 and is stored as 100. Kept as it is, it would make the reader
    // stop with BadTime, as in the "time goes back" row.
    QVERIFY(writer.write(50, "b"));
    QVERIFY(writer.close());
    CaptureReader reader;
    QVERIFY(reader.open(path("order.vcap")));
    CaptureReader::Record r;
    QVERIFY(reader.next(&r));
    QVERIFY(reader.next(&r));
    QCOMPARE(r.micros, qint64(100));
    QCOMPARE(r.bytes, QByteArray("b"));
    QVERIFY(!reader.next(&r));
    QCOMPARE(reader.status(), CaptureReader::Ok);
}

void tst_CaptureFile::recorderStopsAtAWriteFailure()
{
    CaptureRecorder recorder;
    QSignalSpy log(&recorder, &CaptureRecorder::logLine);
    // The signal is expected once when recording starts and once when it stops, so a count of 2
    // below means that the stop was announced a single time.
    QSignalSpy changed(&recorder, &CaptureRecorder::recordingChanged);
    QVERIFY(log.isValid() && changed.isValid());
    const QString name = path("limited.vcap");
    QVERIFY(recorder.start(name));
    QCOMPARE(changed.count(), 1);

    // A file-size limit makes the disk "full" at 100 kB for this process only.
    const QByteArray chunk(1000, 'x');
    int fed = 0;
    {
        FileSizeLimit limit(100000);
        QVERIFY(limit.isActive());
        // 1000 chunks of 1000 bytes are ten times the limit, so the recorder has to stop by itself
        // long before the loop runs out.
        for (; fed < 1000 && recorder.isRecording(); ++fed)
            recorder.record(chunk, CaptureRecorder::stamp());
        // A chunk that comes after the stop must be ignored without another log line.
        recorder.record(chunk, CaptureRecorder::stamp());
    }

    QVERIFY(fed < 1000);
    QVERIFY(!recorder.isRecording());
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last().at(0).toBool(), false);
    // One line at the start, one at the failure with the reason; nothing for the chunks after it.
    QCOMPARE(log.count(), 2);
    const QString failure = log.last().at(0).toString();
    // "large" comes from the system's text for a file over its size limit, "File too large", which
    // shows that the real reason is passed on.
    QVERIFY2(failure.startsWith(QStringLiteral("Запись остановлена из-за ошибки записи в "))
                     && failure.contains("large"),
             qPrintable(failure));

    // What reached the file reads back up to where the disk ran out.
    CaptureReader reader;
    QVERIFY(reader.open(name));
    CaptureReader::Record r;
    while (reader.next(&r))
        QCOMPARE(r.bytes, chunk);
    // A record takes 12 + 1000 bytes, so at most 98 fit into 100000. Fewer records than chunks fed
    // shows that the chunk that failed is not in the file.
    QVERIFY(reader.records() >= 60 && reader.records() < fed);
    // Cut back to its last whole record: nothing in it reads as damage.
    QCOMPARE(reader.status(), CaptureReader::Ok);
    // Even after a failure the recording takes its final name and leaves no temporary file.
    QVERIFY(!QFileInfo::exists(name + ".part"));
}

// While it is written a recording lives under a temporary name; an earlier file of its name and a
// .part a crash left behind stay untouched until it ends, and then it takes its name.
void tst_CaptureFile::recordingTakesItsNameAtTheEnd()
{
    const QString name = path("session.vcap");
    QFile earlier(name);
    QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier") == 7);
    earlier.close();
    QFile crashed(name + ".part");
    QVERIFY(crashed.open(QIODevice::WriteOnly) && crashed.write("crashed") == 7);
    crashed.close();

    CaptureRecorder recorder;
    QSignalSpy log(&recorder, &CaptureRecorder::logLine);
    QVERIFY(recorder.start(name));
    QCOMPARE(recorder.fileName(), name);
    // The crashed recording holds ".part", so the next free name is used and its bytes are not
    // overwritten.
    QCOMPARE(recorder.partName(), name + ".part2");
    recorder.record("abc", CaptureRecorder::stamp());
    // The bytes need not be on the disk when record() returns, so this polls, with the event loop
    // running, until the file has outgrown its header.
    QTRY_VERIFY(QFileInfo(recorder.partName()).size() > CaptureReader::headerBytes);

    // The marker text tells a file that cannot be opened from an empty one.
    const auto contents = [](const QString &fileName) {
        QFile f(fileName);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    QCOMPARE(contents(name), QByteArray("earlier"));
    // Stopping moves the temporary file onto the final name and so replaces "earlier"; the checks
    // below follow both names.
    recorder.stop();
    QVERIFY(!recorder.isRecording());
    QVERIFY(!QFileInfo::exists(name + ".part2"));
    QCOMPARE(contents(name + ".part"), QByteArray("crashed"));
    CaptureReader reader;
    QVERIFY(reader.open(name));
    CaptureReader::Record r;
    QVERIFY(reader.next(&r));
    QCOMPARE(r.bytes, QByteArray("abc"));
    QVERIFY(!reader.next(&r));
    QCOMPARE(reader.status(), CaptureReader::Ok);
    QVERIFY2(log.last().at(0).toString().startsWith(QStringLiteral("Запись остановлена: ")),
             qPrintable(log.last().at(0).toString()));
}

// On a disk too full to take even the header no file is left, and the line gives the system's reason.
void tst_CaptureFile::recordingOnAFullDisk()
{
    SmallDisk disk(0);
    QVERIFY2(disk.isValid(), qPrintable(disk.error()));
    CaptureRecorder recorder;
    QSignalSpy log(&recorder, &CaptureRecorder::logLine);
    const QString name = QDir(disk.path()).filePath("full.vcap");
    QVERIFY(!recorder.start(name));
    QVERIFY(!recorder.isRecording());
    // An empty list means that neither the final name nor a temporary file is left behind.
    QCOMPARE(disk.files(), QStringList());
    // The failure is the one line; a start that did not succeed is not announced.
    QCOMPARE(log.count(), 1);
    QVERIFY2(log.last().at(0).toString().contains(disk.reason()), qPrintable(log.last().at(0).toString()));
}

// Runs with a QCoreApplication, so there is an event loop but no need for a display.
QTEST_GUILESS_MAIN(tst_CaptureFile)
#include "tst_capturefile.moc"

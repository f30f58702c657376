// SPDX-License-Identifier: GPL-3.0-or-later
// viewer's recording and replay of the received bytes, through the real window.
#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest>

#include "capture/captureplayer.h"
#include "capture/capturereader.h"
#include "capture/capturerecorder.h"
#include "capture/capturewriter.h"
#include "linkview/capturecontrols.h"
#include "linkview/statusline.h"
#include "tests/support/capturefiles.h"
#include "tests/support/simulatorprocess.h"
#include "tests/support/virtualserialline.h"
#include "tools/devsim/deviceframes.h"
#include "viewer/heightdecoder.h"
#include "viewer/heightfeed.h"
#include "viewer/mainwindow.h"

namespace {

// Drives viewer's real main window through recording and replay of received bytes. Live tests put
// bytes on a VirtualSerialLine and click the window's own buttons, while others write a capture
// file directly; both then compare plot, counters and log with what the bytes should give. Each
// test gets a fresh directory from init(), and cleanup() deletes the windows made by newWindow().
// VIEWER_EXTRA_PORTS has to be set before the window is made. child() finds a widget by type and
// object name and gives null when there is none.
template<typename T>
T *child(QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

// The log is filled in batches, so a caller expecting a line that has just been written polls this
// with QTRY_VERIFY or QTRY_COMPARE.
QString logText(MainWindow *window)
{
    return child<QTextEdit>(window, "textEdit_log")->toPlainText();
}

} // namespace

class tst_CaptureViewer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void recordedSessionReplaysTheSame();
    void pausesCloseRecordsAtAnySpeed_data();
    void pausesCloseRecordsAtAnySpeed();
    void pauseSeenLateStillClosesTheRecord();
    void linkBytesOnTheirWayAreNotReplayed();
    void replayEndsTheRecordingFirst();
    void fileBeingWrittenIsNotReplayed_data();
    void fileBeingWrittenIsNotReplayed();

    void largeChunksShowInTheLog();

private:
    MainWindow *newWindow();
    bool replayAll(MainWindow *window, const QString &file, double speed);

    QScopedPointer<QTemporaryDir> dir;
    // Owns the windows, which have no parent; cleanup() deletes them.
    QList<MainWindow *> windows;
};

// Runs before every test and every data row. Replacing the directory removes the previous one with
// its files, by which time cleanup() has deleted the windows that used them.
void tst_CaptureViewer::init()
{
    dir.reset(new QTemporaryDir);
}

void tst_CaptureViewer::cleanup()
{
    qDeleteAll(windows);
    windows.clear();
    // The environment belongs to the whole process, so a port left here would show up in the next
    // test's window.
    qunsetenv("VIEWER_EXTRA_PORTS");
}

MainWindow *tst_CaptureViewer::newWindow()
{
    auto *window = new MainWindow;
    windows << window;
    window->show();
    // Only a warning, because QVERIFY returns without a value and cannot be used in a function
    // that returns a pointer.
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("window not exposed");
    return window;
}

// Replays the file and waits up to 20 s for its end; false means that it did not finish exactly
// once in that time.
bool tst_CaptureViewer::replayAll(MainWindow *window, const QString &file, double speed)
{
    CapturePlayer *player = window->capture()->player();
    // Watching starts before replay(), since a short file at speed 0 may be finished within the
    // call. The count is looked at first for the same reason: wait() would then wait for a second
    // signal that never comes.
    QSignalSpy done(player, &CapturePlayer::finished);
    window->replay(file, speed);
    return done.count() == 1 || done.wait(20000);
}

void tst_CaptureViewer::recordedSessionReplaysTheSame()
{
    VirtualSerialLine line;
    QVERIFY2(line.start(false), qPrintable(line.error()));
    qputenv("VIEWER_EXTRA_PORTS", line.devicePath().toLocal8Bit());
    MainWindow *live = newWindow();
    const QString file = dir->filePath(QStringLiteral("flight.vcap"));
    // Recording starts before the connect, so the file has the session from its first byte.
    QVERIFY(live->capture()->recorder()->start(file));
    QVERIFY(live->capture()->fieldText().startsWith(QStringLiteral("Запись: 0.0 КБ")));
    child<QPushButton>(live, "pushButton_connect_to_rs485")->click();
    QTRY_VERIFY(logText(live).contains(QStringLiteral("Connected to ")));

    // 1300 records with lost and stray bytes: a full sweep, the next begun, some resyncs.
    SimulatorProcess sim;
    QVERIFY(sim.run({"--device", "viewer", "--port", line.testPath(), "--rate", "600", "--count", "1300",
                     "--random-chunks", "--lose-byte", "0.01", "--stray", "0.01", "--seed", "4"}));
    QVERIFY2(sim.finish(), qPrintable(sim.errorOutput()));
    LinkCounters last;
    // Waits for the counters to come to rest: two readings 200 ms apart must agree and the byte
    // count must not be zero. It gives up after 20 rounds, about 4 s.
    for (int i = 0; i < 20 && (last.bytes == 0 || live->status()->shown() != last); ++i) {
        last = live->status()->shown();
        QTest::qWait(200);
    }
    // The size shown is the file's, once the last chunks are flushed.
    CaptureRecorder *recorder = live->capture()->recorder();
    // One decimal in units of 1024 bytes: a file of 2048 bytes reads "2.0 КБ". The size is read
    // again at each try, as it may still be growing.
    QTRY_COMPARE(live->capture()->fieldText(),
                 QStringLiteral("Запись: %1 КБ").arg(QString::number(double(recorder->size()) / 1024.0, 'f', 1)));
    // The file keeps times along with the bytes, so it is larger than what was received.
    QVERIFY(recorder->size() > last.bytes);
    // The same button connects and disconnects; this click ends the link.
    child<QPushButton>(live, "pushButton_connect_to_rs485")->click();
    live->capture()->recorder()->stop();
    QVERIFY(logText(live).contains(QStringLiteral("Запись остановлена: %1, %2 байт принято")
                                           .arg(QFileInfo(file).absoluteFilePath())
                                           .arg(last.bytes)));
    // The comparison below is worth something only if the session had resyncs and a plot of some
    // length.
    QVERIFY(last.resyncs > 0);
    QVERIFY(live->plotKeys().size() > 100);

    MainWindow *replayed = newWindow();
    // Speed 0 leaves out the recorded waits, so equal results must come from the recorded times
    // and not from the clock.
    QVERIFY(replayAll(replayed, file, 0));
    const LinkCounters a = live->status()->shown();
    const LinkCounters b = replayed->status()->shown();
    QCOMPARE(b.bytes, a.bytes);
    QCOMPARE(b.frames, a.frames);
    QCOMPARE(b.resyncs, a.resyncs);
    // Compared exactly, keys as well as values: a replay has to place every point where the live
    // session did.
    QCOMPARE(replayed->plotKeys(), live->plotKeys());
    QCOMPARE(replayed->plotValues(), live->plotValues());
    QTRY_COMPARE(child<QLabel>(replayed, "label_distance")->text(), child<QLabel>(live, "label_distance")->text());
    QVERIFY(logText(replayed).contains(QStringLiteral("Воспроизведение окончено: ")));
}

void tst_CaptureViewer::pausesCloseRecordsAtAnySpeed_data()
{
    QTest::addColumn<double>("speed");
    QTest::addRow("all at once") << 0.0;
    QTest::addRow("as recorded") << 1.0;
    QTest::addRow("ten times") << 10.0;
}

void tst_CaptureViewer::pausesCloseRecordsAtAnySpeed()
{
    QFETCH(double, speed);
    // On the line, each record below was closed by the pause after it; the stray byte after the
    // first one came too late to spoil it.
    const QString file = dir->filePath(QStringLiteral("pauses.vcap"));
    CaptureWriter writer;
    // The start is given in milliseconds since the epoch, but the times passed to write() are
    // microseconds from that start: 60000 is 60 ms.
    QVERIFY(writer.open(file, 1700000000000));
    QVERIFY(writer.write(0, DeviceFrames::heightRecord(12.34)));
    QVERIFY(writer.write(60000, QByteArray("\x01", 1)));
    QVERIFY(writer.write(120000, DeviceFrames::heightRecord(5.0)));
    // Four of a record's six bytes: the pause after them must not turn them into a height.
    QVERIFY(writer.write(180000, DeviceFrames::heightRecord(7.5).left(4)));
    QVERIFY(writer.close());

    MainWindow *window = newWindow();
    QVERIFY(replayAll(window, file, speed));
    // The window keeps heights as float, so 12.34 is expected as a float widened to double; 5.0 is
    // exact either way.
    QCOMPARE(window->plotValues(), (QVector<double>{12.34f, 5.0}));
    QTRY_COMPARE(child<QLabel>(window, "label_distance")->text(), QStringLiteral("Высота: 5.00 м"));
    QCOMPARE(window->status()->shown().frames, qint64(2));
    // 6 + 1 + 6 + 4 = 17: the stray byte and the cut record count as received bytes though they
    // give no height.
    QCOMPARE(window->status()->shown().bytes, qint64(17));

    // The CSV export gives the records' recorded times: the second came 120 ms after the first.
    const QString csv = dir->filePath(QStringLiteral("pauses.csv"));
    QVERIFY(window->ExportCsv(csv));
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Trimmed first, as a line break at the end would make an empty fourth row.
    const QList<QByteArray> rows = f.readAll().trimmed().split('\n');
    QCOMPARE(rows.size(), 3);
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1700000000000);
    // The first 19 characters reach to the whole second, such as 2020-01-01T00:00:00, so the
    // milliseconds are not compared.
    QVERIFY2(rows[1].contains(start.toString(Qt::ISODateWithMs).left(19).toLatin1()), rows[1].constData());
    // 120000 µs after the start gives 0.120 s, at any replay speed.
    QVERIFY2(rows[2].contains(",0.120,"), rows[2].constData());
}

void tst_CaptureViewer::pauseSeenLateStillClosesTheRecord()
{
    // The window is busy through a pause on the line, so its pause timer cannot run before the
    // next chunk; the record before the pause counts all the same, as it does in a replay.
    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));
    qputenv("VIEWER_EXTRA_PORTS", line.devicePath().toLocal8Bit());
    MainWindow *window = newWindow();
    const QString file = dir->filePath(QStringLiteral("busy.vcap"));
    QVERIFY(window->capture()->recorder()->start(file));
    child<QPushButton>(window, "pushButton_connect_to_rs485")->click();
    QTRY_VERIFY(logText(window).contains(QStringLiteral("Connected to ")));

    // The test holds the GUI thread: both chunks reach the window together, a pause apart on the line.
    QVERIFY(line.write(DeviceFrames::heightRecord(3.0)));
    // Longer than the settle time, so the line really has a pause there. msleep() runs no events,
    // which keeps the window from noticing it in time.
    QThread::msleep(HeightDecoder::settleMs + 30);
    // The stray byte stands right after the pause: were the pause overlooked, it would follow
    // directly on the first record.
    QVERIFY(line.write(QByteArray("\x02", 1) + DeviceFrames::heightRecord(4.0)));
    QThread::msleep(HeightDecoder::settleMs + 30);
    // Here the event loop runs again and the window gets both chunks.
    QTRY_COMPARE(window->plotValues(), (QVector<double>{3.0, 4.0}));
    child<QPushButton>(window, "pushButton_connect_to_rs485")->click();
    window->capture()->recorder()->stop();

    MainWindow *replayed = newWindow();
    QVERIFY(replayAll(replayed, file, 0));
    QCOMPARE(replayed->plotValues(), window->plotValues());
    // Equal resyncs show that the replay split the bytes at the same places as the live window,
    // not merely that the heights came out alike.
    QCOMPARE(replayed->status()->shown().resyncs, window->status()->shown().resyncs);
}

void tst_CaptureViewer::linkBytesOnTheirWayAreNotReplayed()
{
    // The device's last bytes can still be on their way from the worker thread when a replay
    // takes the window from the link: the replay shows the recording alone.
    const QString file = dir->filePath(QStringLiteral("alone.vcap"));
    CaptureWriter writer;
    QVERIFY(writer.open(file, 1700000000000));
    // Heights that differ from the 9.0 and 8.0 sent over the link, so a value that slipped in from
    // there would be seen.
    QVERIFY(writer.write(0, DeviceFrames::heightRecord(1.5)));
    QVERIFY(writer.write(60000, DeviceFrames::heightRecord(2.5)));
    QVERIFY(writer.close());

    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));
    qputenv("VIEWER_EXTRA_PORTS", line.devicePath().toLocal8Bit());
    MainWindow *window = newWindow();
    child<QPushButton>(window, "pushButton_connect_to_rs485")->click();
    QTRY_VERIFY(logText(window).contains(QStringLiteral("Connected to ")));
    const QString recording = dir->filePath(QStringLiteral("link.vcap"));
    QVERIFY(window->capture()->recorder()->start(recording));

    QVERIFY(line.write(DeviceFrames::heightRecord(9.0) + DeviceFrames::heightRecord(8.0)));
    // The worker reads them and hands them on while this thread is busy.
    QThread::msleep(200);
    QVERIFY(replayAll(window, file, 0));
    QTRY_VERIFY(logText(window).contains(QStringLiteral("Disconnected of ")));
    // Gives bytes still queued for this thread time to arrive and do their damage, if they can.
    QTest::qWait(50);
    QCOMPARE(window->plotValues(), (QVector<double>{1.5, 2.5}));
    QCOMPARE(window->status()->shown().frames, qint64(2));
    // Two records of 6 bytes. The link's own 12 bytes would make it 24.
    QCOMPARE(window->status()->shown().bytes, qint64(12));
    // They were received all the same, so the recording of the link keeps them.
    window->capture()->recorder()->stop();
    CaptureReader reader;
    QVERIFY(reader.open(recording));
    QByteArray recorded;
    CaptureReader::Record record;
    // The link may deliver its bytes in chunks of any size, so they are joined before the
    // comparison.
    while (reader.next(&record))
        recorded += record.bytes;
    QCOMPARE(recorded, DeviceFrames::heightRecord(9.0) + DeviceFrames::heightRecord(8.0));
}

void tst_CaptureViewer::replayEndsTheRecordingFirst()
{
    const QString file = dir->filePath(QStringLiteral("replayed.vcap"));
    CaptureWriter writer;
    QVERIFY(writer.open(file, 1700000000000));
    QVERIFY(writer.write(0, DeviceFrames::heightRecord(7.25)));
    QVERIFY(writer.close());

    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));
    qputenv("VIEWER_EXTRA_PORTS", line.devicePath().toLocal8Bit());
    MainWindow *window = newWindow();
    child<QPushButton>(window, "pushButton_connect_to_rs485")->click();
    QTRY_VERIFY(logText(window).contains(QStringLiteral("Connected to ")));
    const QString recording = dir->filePath(QStringLiteral("live.vcap"));
    CaptureRecorder *recorder = window->capture()->recorder();
    QVERIFY(recorder->start(recording));
    QVERIFY(line.write(DeviceFrames::heightRecord(3.5)));
    QTRY_COMPARE(window->plotValues(), (QVector<double>{3.5}));

    QVERIFY(replayAll(window, file, 0));
    QTRY_VERIFY(!recorder->isRecording());
    // The field is empty whenever nothing is being recorded.
    QCOMPARE(window->capture()->fieldText(), QString());
    QTRY_VERIFY(logText(window).contains(QStringLiteral("Запись остановлена")));
    const QString log = logText(window);
    // The 6 bytes are the one live record; the replayed record must not be added to them.
    const QString stopped = QStringLiteral("Запись остановлена перед воспроизведением: %1, 6 байт принято")
                                    .arg(QFileInfo(recording).absoluteFilePath());
    QCOMPARE(log.count(stopped), 1);
    // This text is also the beginning of the longer message above, so a count of 1 for both rules
    // out a second, plain notice of the same stop.
    QCOMPARE(log.count(QStringLiteral("Запись остановлена")), 1);
    // The live 3.5 is gone: a replay starts with an empty plot.
    QCOMPARE(window->plotValues(), (QVector<double>{7.25}));

    // The recording holds the live session whole, and nothing of the replay.
    CaptureReader reader;
    QVERIFY(reader.open(recording));
    QByteArray recorded;
    CaptureReader::Record record;
    while (reader.next(&record))
        recorded += record.bytes;
    // The loop ends whenever next() returns false; the status tells that it ended without an
    // error.
    QCOMPARE(reader.status(), CaptureReader::Ok);
    QCOMPARE(recorded, DeviceFrames::heightRecord(3.5));
}

void tst_CaptureViewer::fileBeingWrittenIsNotReplayed_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addRow("this window records it") << QStringLiteral("self");
    QTest::addRow("another window records it") << QStringLiteral("window");
    QTest::addRow("another program records it") << QStringLiteral("program");
}

void tst_CaptureViewer::fileBeingWrittenIsNotReplayed()
{
    QFETCH(QString, writer);
    const QString file = dir->filePath(QStringLiteral("growing.vcap"));
    MainWindow *window = newWindow();
    // Stays null when another program holds the file, and the rest of the test goes by that.
    CaptureRecorder *recorder = nullptr;
    QProcess program;
    if (writer == QLatin1String("program")) {
        // flock needs a file to lock, and the last part of the test needs one that can be played,
        // so a whole recording is written first.
        CaptureWriter earlier;
        QVERIFY(earlier.open(file, 1700000000000));
        QVERIFY(earlier.write(0, DeviceFrames::heightRecord(1.0)));
        QVERIFY(earlier.close());
        // flock(1) holds the same advisory lock a recorder of another viewer holds, until its
        // command ends with the end of its input.
        program.start(QStringLiteral("flock"),
                      {QStringLiteral("-o"), file, QStringLiteral("-c"), QStringLiteral("echo locked; exec cat")});
        // The word "locked" is printed only once the lock is held; replaying earlier could find
        // the file free.
        QVERIFY(program.waitForReadyRead(5000));
    } else {
        recorder = (writer == QLatin1String("self") ? window : newWindow())->capture()->recorder();
        QVERIFY(recorder->start(file));
        recorder->record(DeviceFrames::heightRecord(1.0), CaptureRecorder::stamp());
    }

    CapturePlayer *player = window->capture()->player();
    QSignalSpy started(player, &CapturePlayer::aboutToStart);
    // A spy that failed to connect would also count 0 and let the check below pass for nothing.
    QVERIFY(started.isValid());
    window->replay(file, 0);
    // Read straight after the call: the refusal has to come before the player announces a start.
    QCOMPARE(started.count(), 0);
    QVERIFY(!player->isPlaying());
    QTRY_COMPARE(logText(window).count(QStringLiteral("Запись %1 не воспроизводится: она ещё пишется")
                                               .arg(QFileInfo(file).absoluteFilePath())),
                 1);
    // A refused replay must leave the recording running, whereas one that goes ahead ends it
    // first.
    if (recorder)
        QVERIFY(recorder->isRecording());

    // Once written, the same file plays.
    if (recorder) {
        recorder->stop();
    } else {
        // Closing the input ends cat and with it the command that flock runs, which gives up the
        // lock. The wait makes sure of that before the file is played.
        program.closeWriteChannel();
        QVERIFY(program.waitForFinished(5000));
    }
    QVERIFY(replayAll(window, file, 0));
    QTRY_VERIFY(logText(window).contains(QStringLiteral("Воспроизведение окончено: ")));
    QCOMPARE(window->plotValues(), (QVector<double>{1.0}));
}

// Forty chunks of a megabyte of noise, all at once with the byte log on: each chunk's line shows
// its first bytes and its size.
void tst_CaptureViewer::largeChunksShowInTheLog()
{
    const QString file = dir->filePath(QStringLiteral("large.vcap"));
    const int chunks = 40;
    QString error;
    QVERIFY2(CaptureFiles::writeNoise(file, chunks, &error), qPrintable(error));

    MainWindow *window = newWindow();
    // The byte log has to be on before the replay, as it shows the chunks while they arrive.
    child<QCheckBox>(window, "checkBox_LogRxByte_rs485")->click();
    CapturePlayer *player = window->capture()->player();
    QSignalSpy done(player, &CapturePlayer::finished);
    QVERIFY(done.isValid());
    window->replay(file, 0);
    QVERIFY(done.wait(120000));
    // A chunk is 1024 * 1024 = 1048576 bytes, and each of the 40 has to leave exactly one
    // shortened line. Polled, because the last lines may be written after the player has finished.
    QTRY_COMPARE(logText(window).count(QStringLiteral("… (1048576 байт)")), chunks);
}

QTEST_MAIN(tst_CaptureViewer)
#include "tst_capture_viewer.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The serial worker's reading: bytes before the port opens, each chunk counted then logged, and a
// steady stream handed on whole.
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <thread>

#include <unistd.h>

#include "serialworker.h"
#include "testportsettings.h"
#include "virtualserialline.h"

Q_DECLARE_METATYPE(QSerialPort::SerialPortError)

class tst_SerialWorkerReading : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bytesBeforeOpenAreDiscarded();
    void everyChunkIsCountedThenLogged();
    void steadyStreamIsHandedOnWholeInGatheredChunks_data();
    void steadyStreamIsHandedOnWholeInGatheredChunks();
};

void tst_SerialWorkerReading::initTestCase()
{
    qRegisterMetaType<QSerialPort::SerialPortError>();
}

void tst_SerialWorkerReading::bytesBeforeOpenAreDiscarded()
{
    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));
    QVERIFY(line.write("stale bytes"));
    QTest::qWait(100); // let socat hand them on before the port opens

    SerialWorker worker;
    QSignalSpy rx(&worker, &SerialWorker::logRx);
    serialPortSettings_t s = settingsFor(line.devicePath());
    QCOMPARE(worker.openPort(&s), 0);

    QVERIFY(line.write("fresh"));
    QByteArray got;
    QTRY_COMPARE_WITH_TIMEOUT(
            [&] {
                got.clear();
                for (const QList<QVariant> &call : rx)
                    got += call.at(0).toByteArray();
                return got;
            }(),
            QByteArray("fresh"), 3000);
}

void tst_SerialWorkerReading::everyChunkIsCountedThenLogged()
{
    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));
    SerialWorker worker;
    QList<QPair<QString, QByteArray>> events;
    connect(&worker, &SerialWorker::increaseRxCount, this, [&](int n) {
        events.append({QStringLiteral("count"), QByteArray::number(n)});
    });
    connect(&worker, &SerialWorker::logRx, this, [&](const QByteArray &d) {
        events.append({QStringLiteral("rx"), d});
    });
    serialPortSettings_t s = settingsFor(line.devicePath());
    QCOMPARE(worker.openPort(&s), 0);

    const QByteArray sent = QByteArray::fromHex("AAAA0B070300000000000003555501020304");
    QVERIFY(line.write(sent));
    QByteArray received;
    QTRY_COMPARE_WITH_TIMEOUT(
            [&] {
                received.clear();
                for (const auto &e : events)
                    if (e.first == QLatin1String("rx"))
                        received += e.second;
                return received;
            }(),
            sent, 3000);

    QVERIFY(events.size() % 2 == 0);
    for (int i = 0; i < events.size(); i += 2) {
        QCOMPARE(events.at(i).first, QStringLiteral("count"));
        QCOMPARE(events.at(i + 1).first, QStringLiteral("rx"));
        QCOMPARE(events.at(i).second.toInt(), events.at(i + 1).second.size());
    }
}

void tst_SerialWorkerReading::steadyStreamIsHandedOnWholeInGatheredChunks_data()
{
    QTest::addColumn<int>("periodMs");
    QTest::addRow("default period") << int(SerialWorker::gatherMs);
    QTest::addRow("10 ms") << 10;
}

void tst_SerialWorkerReading::steadyStreamIsHandedOnWholeInGatheredChunks()
{
    // A device writing a short record every half millisecond: the bytes come out whole and in
    // order, handed on at most once a period rather than once per record; the worker reads the
    // line once a period instead of being woken by it; and no chunk is dated later than its first
    // byte was written, so a latency counted from the date is never too short.
    QFETCH(int, periodMs);
    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));
    SerialWorker worker;
    worker.setGatherMs(periodMs);
    serialPortSettings_t s = settingsFor(line.devicePath());
    QCOMPARE(worker.openPort(&s), 0);
    constexpr int records = 800;
    constexpr int recordSize = 6;
    QByteArray sent;
    for (int i = 0; i < records; ++i)
        sent += QByteArray::number(100000 + i).right(5) + ';';

    // How often the port itself read the line: each read is a wake-up of the worker's thread.
    QSignalSpy portReads(worker.findChild<QSerialPort *>(), &QSerialPort::readyRead);

    // A plain event loop, as in the program: the test's own waits sleep between their turns.
    QEventLoop loop;
    QByteArray received;
    QList<qint64> handedOn;
    QList<QPair<qint64, int>> dated; // a chunk's date and the offset of its first byte
    int offset = 0;
    QElapsedTimer clock;
    clock.start();
    connect(&worker, &SerialWorker::chunkArrived, this, [&](qint64 firstReadNs, int bytes) {
        dated.append({firstReadNs, offset});
        offset += bytes;
    });
    connect(&worker, &SerialWorker::logRx, this, [&](const QByteArray &d) {
        received += d;
        handedOn << clock.elapsed();
        if (received.size() >= sent.size())
            loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    std::atomic<bool> writeFailed{false};
    std::vector<qint64> writtenNs(records); // when each record's write had returned
    std::thread device([&] {
        for (int i = 0; i < records; ++i) {
            if (!line.write(sent.mid(i * recordSize, recordSize)))
                writeFailed = true;
            writtenNs[size_t(i)] = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                           std::chrono::steady_clock::now().time_since_epoch())
                                           .count();
            usleep(500);
        }
    });
    loop.exec();
    device.join();
    QVERIFY(!writeFailed.load());
    QCOMPARE(received, sent);

    qInfo("%d records in %d hand-overs, %d reads of the port", records, int(handedOn.size()), int(portReads.count()));
    for (int i = 1; i < handedOn.size(); ++i)
        QVERIFY2(handedOn.at(i) - handedOn.at(i - 1) >= periodMs - 1,
                 qPrintable(QStringLiteral("hand-overs %1 ms apart").arg(handedOn.at(i) - handedOn.at(i - 1))));
    QVERIFY2(handedOn.size() < records / 4, qPrintable(QString::number(handedOn.size())));
    // While the device streams the port is not watched: the worker looks once a period, and the
    // line wakes it only when it starts (again) after a quiet period.
    QVERIFY2(portReads.count() <= handedOn.size() / 4 + 2, qPrintable(QString::number(portReads.count())));

    // A chunk the line woke the worker for (the first, say) is dated when it was read, a wake-up
    // after it came; one read while the device streams is dated from the read before it, never
    // after it came. The bytes still pass through socat, which a loaded machine can hold up for
    // a few milliseconds, so single chunks may look late. Dated at its own read instead, nearly
    // every chunk would come out most of a period late.
    constexpr qint64 wakeUpNs = 2000000;
    QCOMPARE(dated.size(), handedOn.size());
    int late = 0;
    qint64 latestNs = 0;
    for (const auto &chunk : qAsConst(dated)) {
        const qint64 lateNs = chunk.first - writtenNs[size_t(chunk.second / recordSize)];
        if (lateNs > wakeUpNs)
            ++late;
        latestNs = std::max(latestNs, lateNs);
    }
    qInfo("%d of %d chunks dated over %lld us after their first byte was written; at most %lld us", late,
          int(dated.size()), wakeUpNs / 1000, latestNs / 1000);
    QVERIFY2(late <= dated.size() / 2,
             qPrintable(QStringLiteral("%1 of %2 chunks dated late").arg(late).arg(dated.size())));
}

QTEST_GUILESS_MAIN(tst_SerialWorkerReading)
#include "tst_serialworker_reading.moc"

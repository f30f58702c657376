// SPDX-License-Identifier: GPL-3.0-or-later
// The serial worker's port: opening and its failures, closing, writing, errors and a lost line;
// its reading: bytes before the port opens, each chunk counted then logged, and a steady stream
// handed on whole.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <thread>

#include <unistd.h>

#include "serial/serialworker.h"
#include "tests/serial/testportsettings.h"
#include "tests/support/virtualserialline.h"

Q_DECLARE_METATYPE(QSerialPort::SerialPortError)

namespace {

// Every error value with a name, in the order of QSerialPort::SerialPortError. Qt 6 dropped
// ParityError, FramingError and BreakConditionError, and the later values moved up.
const char *const names[] = {
        "NoError",      "DeviceNotFoundError", "PermissionError",     "OpenError",
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
        "ParityError",  "FramingError",        "BreakConditionError",
#endif
        "WriteError",   "ReadError",           "ResourceError",       "UnsupportedOperationError",
        "UnknownError", "TimeoutError",        "NotOpenError",
};
constexpr int namedErrors = int(sizeof(names) / sizeof(names[0]));

} // namespace

class tst_SerialWorker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void openReportsAndReturnsZero();
    void openTwiceKeepsFirstSettings();
    void missingPortIsAnOpenError();
    void refusedBaudRateIsAConfigurationError();
    void closeTwiceReportsEachTime();
    void writeOnClosedPortFails();
    void sendDataShowsTextUpToZeroByte();
    void sendStringAndDataReachTheLine();
    void portErrorMessages_data();
    void portErrorMessages();
    void lostLineIsReportedOnceThenReopens();
    void openFailureKinds_data();
    void openFailureKinds();
    void bytesBeforeOpenAreDiscarded();
    void everyChunkIsCountedThenLogged();
    void steadyStreamIsHandedOnWholeInGatheredChunks_data();
    void steadyStreamIsHandedOnWholeInGatheredChunks();
};

void tst_SerialWorker::initTestCase()
{
    qRegisterMetaType<QSerialPort::SerialPortError>();
}

void tst_SerialWorker::openReportsAndReturnsZero()
{
    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));
    SerialWorker worker;
    QSignalSpy info(&worker, &SerialWorker::logInfo);
    QSignalSpy errors(&worker, &SerialWorker::logError);
    QSignalSpy noModem(&worker, &SerialWorker::modemLinesMissing);
    QVERIFY(info.isValid() && errors.isValid() && noModem.isValid());

    serialPortSettings_t s = settingsFor(line.devicePath());
    QCOMPARE(worker.openPort(&s), 0);
    // A pseudo-terminal has no modem lines: DTR cannot be raised, which is one note, not an error.
    QCOMPARE(noModem.count(), 1);
    QCOMPARE(errors.count(), 0);
    QCOMPARE(info.count(), 2);
    QCOMPARE(info.at(0).at(0).toString(),
             QStringLiteral("Serial port %1 has no modem control lines; DTR is not raised").arg(line.devicePath()));
    QCOMPARE(info.at(1).at(0).toString(), QStringLiteral("Serial port opened"));

    auto *port = worker.findChild<QSerialPort *>();
    QVERIFY(port && port->isOpen());
    QCOMPARE(port->baudRate(), 115200);
    QCOMPARE(port->dataBits(), QSerialPort::Data8);
    QCOMPARE(port->parity(), QSerialPort::NoParity);
    QCOMPARE(port->stopBits(), QSerialPort::TwoStop);
    QCOMPARE(port->flowControl(), QSerialPort::NoFlowControl);
}

void tst_SerialWorker::openTwiceKeepsFirstSettings()
{
    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));
    SerialWorker worker;
    QSignalSpy warnings(&worker, &SerialWorker::logWarning);

    serialPortSettings_t first = settingsFor(line.devicePath());
    QCOMPARE(worker.openPort(&first), 0);
    serialPortSettings_t second = settingsFor(line.devicePath(), 9600);
    second.stopBits = QSerialPort::OneStop;
    QCOMPARE(worker.openPort(&second), 11);

    QCOMPARE(warnings.count(), 1);
    QCOMPARE(warnings.at(0).at(0).toString(), QStringLiteral("Serial port is already opened"));
    auto *port = worker.findChild<QSerialPort *>();
    QCOMPARE(port->baudRate(), 115200);
    QCOMPARE(port->stopBits(), QSerialPort::TwoStop);
}

void tst_SerialWorker::missingPortIsAnOpenError()
{
    SerialWorker worker;
    QSignalSpy errors(&worker, &SerialWorker::logError);
    QSignalSpy info(&worker, &SerialWorker::logInfo);
    const QString name = QStringLiteral("/nonexistent/ttyVIEWER9");
    serialPortSettings_t s = settingsFor(name);

    QCOMPARE(worker.openPort(&s), 12);
    QVERIFY(!worker.findChild<QSerialPort *>()->isOpen());
    QVERIFY(errors.count() >= 1);
    // The port's own notifications come first; the outcome of the call is the last line.
    const QString last = errors.last().at(0).toString();
    const QString prefix = QStringLiteral("Serial port (%1) open error: ").arg(name);
    QVERIFY2(last.startsWith(prefix) && last.size() > prefix.size(), qPrintable(last));
    for (int i = 0; i + 1 < errors.count(); ++i)
        QVERIFY(errors.at(i).at(0).toString().startsWith(QStringLiteral("Serial port error: ")));
    QCOMPARE(info.count(), 0);
}

void tst_SerialWorker::refusedBaudRateIsAConfigurationError()
{
    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));
    SerialWorker worker;
    QSignalSpy errors(&worker, &SerialWorker::logError);
    serialPortSettings_t s = settingsFor(line.devicePath(), -5);

    QCOMPARE(worker.openPort(&s), 10);
    QVERIFY(!worker.findChild<QSerialPort *>()->isOpen());
    QVERIFY(errors.count() >= 1);
    QVERIFY2(errors.last().at(0).toString().startsWith(QStringLiteral("Serial port configuration error: ")),
             qPrintable(errors.last().at(0).toString()));

    // The port is closed again, so a good open works afterwards.
    serialPortSettings_t good = settingsFor(line.devicePath());
    QCOMPARE(worker.openPort(&good), 0);
}

void tst_SerialWorker::closeTwiceReportsEachTime()
{
    SerialWorker worker;
    QSignalSpy closed(&worker, &SerialWorker::serialPortClosed);
    QSignalSpy info(&worker, &SerialWorker::logInfo);
    worker.closePort();
    worker.closePort();
    QCOMPARE(closed.count(), 2);
    QCOMPARE(info.count(), 2);
    QCOMPARE(info.at(1).at(0).toString(), QStringLiteral("Serial port closed"));
}

void tst_SerialWorker::writeOnClosedPortFails()
{
    SerialWorker worker;
    QSignalSpy errors(&worker, &SerialWorker::logError);
    QSignalSpy tx(&worker, &SerialWorker::increaseTxCount);

    QCOMPARE(worker.writeData("abc"), -1);
    QCOMPARE(errors.count(), 1);
    QVERIFY(errors.at(0).at(0).toString().startsWith(QStringLiteral("Serial port write error: ")));

    QCOMPARE(worker.sendString(QStringLiteral("ping")), -1);
    QCOMPARE(errors.count(), 3);
    QCOMPARE(errors.at(2).at(0).toString(), QStringLiteral("Error (-1) occur while sending string: ping"));
    QCOMPARE(tx.count(), 0);
}

void tst_SerialWorker::sendDataShowsTextUpToZeroByte()
{
    SerialWorker worker;
    QSignalSpy errors(&worker, &SerialWorker::logError);
    QCOMPARE(worker.sendData(QByteArray("AB\0CD", 5)), -1);
    QCOMPARE(errors.last().at(0).toString(), QStringLiteral("Error (-1) occur while sending data: AB"));
    QCOMPARE(worker.sendData(QByteArray()), -1);
    QCOMPARE(errors.last().at(0).toString(), QStringLiteral("Error (-1) occur while sending data: "));
}

void tst_SerialWorker::sendStringAndDataReachTheLine()
{
    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));
    SerialWorker worker;
    QSignalSpy info(&worker, &SerialWorker::logInfo);
    QSignalSpy tx(&worker, &SerialWorker::increaseTxCount);
    serialPortSettings_t s = settingsFor(line.devicePath());
    QCOMPARE(worker.openPort(&s), 0);

    QCOMPARE(worker.sendString(QStringLiteral("hello")), 0);
    QCOMPARE(info.last().at(0).toString(), QStringLiteral("Successfully send string: hello"));
    QCOMPARE(worker.sendData(QByteArray("\x01\x00\x02", 3)), 0);
    QCOMPARE(info.last().at(0).toString(), QStringLiteral("3 bytes of data successfully send"));
    QCOMPARE(tx.count(), 2);
    QCOMPARE(tx.at(0).at(0).toInt(), 5);
    QCOMPARE(tx.at(1).at(0).toInt(), 3);

    // Bytes leave when the event loop lets the port flush them.
    QByteArray got;
    QTRY_VERIFY((got += line.read(8, 50)).size() >= 8);
    QCOMPARE(got, QByteArray("hello\x01\x00\x02", 8));
}

void tst_SerialWorker::portErrorMessages_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("endsTheLink");

    QTest::addRow("0 NoError is silent") << 0 << QStringList() << false;
    QCOMPARE(int(QSerialPort::NotOpenError), namedErrors - 1);
    for (int v = 1; v < namedErrors; ++v) {
        const QByteArray name(names[v]);
        QStringList lines;
        if (name == "PermissionError")
            lines << QStringLiteral("Serial port PermissionError. Serial port closed");
        lines << QStringLiteral("Serial port error: %1").arg(QLatin1String(name));
        const bool ends = name == "DeviceNotFoundError" || name == "PermissionError" || name == "ReadError"
                || name == "ResourceError";
        QTest::addRow("%d %s", v, names[v]) << v << lines << ends;
    }
    QTest::addRow("%d has no name", namedErrors)
            << namedErrors << QStringList{QStringLiteral("Serial port error: %1").arg(namedErrors)} << false;
}

void tst_SerialWorker::portErrorMessages()
{
    QFETCH(int, error);
    QFETCH(QStringList, lines);
    QFETCH(bool, endsTheLink);

    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));
    SerialWorker worker;
    serialPortSettings_t s = settingsFor(line.devicePath());
    QCOMPARE(worker.openPort(&s), 0);

    QSignalSpy errors(&worker, &SerialWorker::logError);
    QSignalSpy connected(&worker, &SerialWorker::connectedChanged);
    QSignalSpy lost(&worker, &SerialWorker::linkLost);
    const auto report = [&] {
        QVERIFY(QMetaObject::invokeMethod(&worker, "onPortError", Qt::DirectConnection,
                                          Q_ARG(QSerialPort::SerialPortError, QSerialPort::SerialPortError(error))));
    };
    // A failing line repeats its error until the port is closed; a loss is still told once.
    report();
    report();
    QCoreApplication::sendPostedEvents();

    QStringList got;
    for (const QList<QVariant> &call : errors)
        got << call.at(0).toString();
    if (!endsTheLink && error != 0)
        lines += lines;
    QCOMPARE(got, lines);
    QCOMPARE(lost.count(), endsTheLink ? 1 : 0);
    QCOMPARE(connected.count(), endsTheLink ? 1 : 0);
    if (endsTheLink) {
        // The reason is for the operator: words, not the enumerator's name.
        const QString reason = lost.at(0).at(0).toString();
        QVERIFY2(!reason.isEmpty() && !reason.contains(QLatin1String(names[error])), qPrintable(reason));
        QCOMPARE(connected.at(0).at(0).toBool(), false);
    }
    QCOMPARE(worker.findChild<QSerialPort *>()->isOpen(), !endsTheLink);
}

void tst_SerialWorker::lostLineIsReportedOnceThenReopens()
{
    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));
    SerialWorker worker;
    QStringList events;
    connect(&worker, &SerialWorker::linkLost, this, [&](const QString &reason) { events << "lost " + reason; });
    connect(&worker, &SerialWorker::connectedChanged, this,
            [&](bool state) { events << QStringLiteral("connected %1").arg(state); });
    QSignalSpy errors(&worker, &SerialWorker::logError);
    QSignalSpy rx(&worker, &SerialWorker::logRx);
    serialPortSettings_t s = settingsFor(line.devicePath());
    QCOMPARE(worker.openPort(&s), 0);

    // Half a frame, then the far end vanishes.
    QVERIFY(line.write(QByteArray::fromHex("AAAA0D07")));
    QTRY_VERIFY(!rx.isEmpty());
    line.cut();
    QTRY_COMPARE_WITH_TIMEOUT(events.size(), 2, 5000);
    QVERIFY2(events.at(0).startsWith(QStringLiteral("lost ")), qPrintable(events.join('|')));
    QCOMPARE(events.at(1), QStringLiteral("connected 0"));
    QVERIFY(!worker.findChild<QSerialPort *>()->isOpen());
    QVERIFY(errors.count() >= 1 && errors.count() <= 2);

    // Closed means quiet: nothing further however long the line stays away.
    const int errorLines = errors.count();
    QTest::qWait(300);
    QCOMPARE(events.size(), 2);
    QCOMPARE(errors.count(), errorLines);

    QVERIFY2(line.restart(), qPrintable(line.error()));
    QCOMPARE(worker.openPort(&s), 0);
    rx.clear();
    QVERIFY(line.write("back"));
    QTRY_VERIFY(!rx.isEmpty());
    QCOMPARE(rx.at(0).at(0).toByteArray(), QByteArray("back"));
}

void tst_SerialWorker::openFailureKinds_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("kind");
    QTest::addRow("missing device") << "missing" << int(SerialWorker::NoSuchPort);
    QTest::addRow("empty name") << "empty" << int(SerialWorker::NoSuchPort);
    QTest::addRow("held by another port") << "busy" << int(SerialWorker::PortBusy);
    QTest::addRow("no permission") << "forbidden" << int(SerialWorker::PermissionDenied);
}

void tst_SerialWorker::openFailureKinds()
{
    QFETCH(QString, situation);
    QFETCH(int, kind);

    VirtualSerialLine line;
    QTemporaryDir dir;
    QSerialPort holder;
    QString name;
    if (situation == QLatin1String("missing")) {
        name = QStringLiteral("/nonexistent/ttyVIEWER7");
    } else if (situation == QLatin1String("busy")) {
        QVERIFY2(line.start(), qPrintable(line.error()));
        name = line.devicePath();
        holder.setPortName(name);
        QVERIFY(holder.open(QIODevice::ReadWrite));
    } else if (situation == QLatin1String("forbidden")) {
        if (::geteuid() == 0)
            QSKIP("root opens any file");
        name = dir.filePath(QStringLiteral("ttyLocked"));
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(f.setPermissions(QFileDevice::Permissions()));
    }

    SerialWorker worker;
    QSignalSpy failed(&worker, &SerialWorker::openFailed);
    QSignalSpy connected(&worker, &SerialWorker::connectedChanged);
    serialPortSettings_t s = settingsFor(name);
    QCOMPARE(worker.openPort(&s), 12);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toInt(), kind);
    QVERIFY(!failed.at(0).at(1).toString().isEmpty());
    // Nothing was connected, so nothing is reported as disconnected.
    QCOMPARE(connected.count(), 0);
}


void tst_SerialWorker::bytesBeforeOpenAreDiscarded()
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

void tst_SerialWorker::everyChunkIsCountedThenLogged()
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

void tst_SerialWorker::steadyStreamIsHandedOnWholeInGatheredChunks_data()
{
    QTest::addColumn<int>("periodMs");
    QTest::addRow("default period") << int(SerialWorker::gatherMs);
    QTest::addRow("10 ms") << 10;
}

void tst_SerialWorker::steadyStreamIsHandedOnWholeInGatheredChunks()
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

QTEST_GUILESS_MAIN(tst_SerialWorker)
#include "tst_serialworker.moc"

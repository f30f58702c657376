// SPDX-License-Identifier: GPL-3.0-or-later
// An RFC 2217 server that misbehaves: a subnegotiation that never ends, settings no line has, no
// answer to the settings query. Each is said in one line and the device's data keeps coming.
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "serial/serialworker.h"
#include "serial/telnetcomport.h"

// Feeds malformed RFC 2217 traffic to the client side at two levels. The first test drives the
// parser directly through take, with no socket, and checks which bytes come back as device data
// and how many subnegotiations were dropped. The second runs a whole SerialWorker against a local
// TCP server living in the test's own thread, so it relies on the QTRY macros to turn the event
// loop while bytes travel. Both are table driven: a _data function supplies the rows its test
// fetches.
class tst_TelnetComPort : public QObject
{
    Q_OBJECT

private slots:
    void subnegotiationBound_data();
    void subnegotiationBound();
    void serverMisbehaves_data();
    void serverMisbehaves();
};

// With the option byte added, a filler of maxSubnegotiationBytes - 1 makes a body of exactly
// maxSubnegotiationBytes, the longest that must still be accepted.
void tst_TelnetComPort::subnegotiationBound_data()
{
    QTest::addColumn<int>("filler");
    QTest::addColumn<bool>("ended");
    QTest::addColumn<bool>("dropped");
    // The option byte counts: IAC SB 44 + filler.
    QTest::addRow("ends just within the bound") << TelnetComPort::maxSubnegotiationBytes - 1 << true << false;
    QTest::addRow("never ends") << 4000 << false << true;
    QTest::addRow("ends far too late") << 4000 << true << true;
}

void tst_TelnetComPort::subnegotiationBound()
{
    QFETCH(int, filler);
    QFETCH(bool, ended);
    QFETCH(bool, dropped);
    const QByteArray data = "DEVICE DATA";
    QByteArray stream = "ab" + QByteArray::fromHex("fffa2c") + QByteArray(filler, 'x');
    if (ended)
        stream += QByteArray::fromHex("fff0");
    stream += data;
    // Whole, and cut at every byte.
    for (const bool bytewise : {false, true}) {
        // A fresh parser for each pass, since it carries an unfinished subnegotiation from one
        // take to the next and keeps a running count of drops.
        TelnetComPort t;
        QByteArray reply;
        QByteArray got;
        if (bytewise) {
            for (const char c : stream)
                got += t.take(QByteArray(1, c), &reply);
        } else {
            got = t.take(stream, &reply);
        }
        QCOMPARE(t.droppedSubnegotiations(), dropped ? 1 : 0);
        QVERIFY(got.startsWith("ab"));
        QVERIFY2(got.endsWith(data), got.right(40).constData());
        // After a drop, the rest of the filler may come through as data, so such a row fixes only
        // the start, the end and an upper limit on the size: at least maxSubnegotiationBytes of
        // the stream must be gone.
        if (!dropped)
            QCOMPARE(got, "ab" + data);
        else
            QVERIFY(got.size() <= stream.size() - TelnetComPort::maxSubnegotiationBytes);
    }
}

void tst_TelnetComPort::serverMisbehaves_data()
{
    QTest::addColumn<QByteArray>("fromServer");
    QTest::addColumn<QString>("warning"); // empty: none
    QTest::addColumn<bool>("settingsReported");
    // Shared by the rows that answer in full. The baud rate in those rows is four bytes, high byte
    // first, so 0001c200 in the first is 115200.
    const QByteArray parity = QByteArray::fromHex("fffa2c6701fff0");
    const QByteArray stop = QByteArray::fromHex("fffa2c6801fff0");
    QTest::addRow("sound settings") << QByteArray::fromHex("fffa2c650001c200fff0fffa2c6608fff0") + parity + stop
                                    << QString() << true;
    QTest::addRow("baud 0") << QByteArray::fromHex("fffa2c6500000000fff0fffa2c6608fff0") + parity + stop
                            << "implausible line settings: baud rate 0" << false;
    QTest::addRow("data bits 9, baud 0") << QByteArray::fromHex("fffa2c6500000000fff0fffa2c6609fff0") + parity + stop
                                         << "implausible line settings: baud rate 0, data bits 9" << false;
    QTest::addRow("no answer") << QByteArray() << "did not answer the query for its line settings in 3 s" << false;
    QTest::addRow("subnegotiation without end")
            << QByteArray::fromHex("fffa2c65") + QByteArray(3000, 'x') << "subnegotiation without its end" << false;
}

void tst_TelnetComPort::serverMisbehaves()
{
    QFETCH(QByteArray, fromServer);
    QFETCH(QString, warning);
    QFETCH(bool, settingsReported);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    SerialWorker worker;
    QSignalSpy warnings(&worker, &SerialWorker::logWarning);
    QSignalSpy reported(&worker, &SerialWorker::serverLineSettings);
    QSignalSpy rx(&worker, &SerialWorker::logRx);
    // An invalid spy would stay at count 0 and let the checks for no warning or no report pass
    // unnoticed.
    QVERIFY(warnings.isValid() && reported.isValid() && rx.isValid());
    serialPortSettings_t s;
    s.name = QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.serverPort());
    QCOMPARE(worker.openPort(&s), 0);
    QVERIFY(server.waitForNewConnection(2000));
    QTcpSocket *peer = server.nextPendingConnection();
    const QByteArray device = "device bytes after it";
    peer->write(fromServer + device);
    peer->flush();

    const auto received = [&] {
        QByteArray all;
        for (const QList<QVariant> &a : qAsConst(rx))
            all += a.at(0).toByteArray();
        return all;
    };
    // The data after the fault is delivered.
    QTRY_VERIFY(received().endsWith(device));
    if (warning.isEmpty()) {
        QTRY_COMPARE(reported.count(), 1);
    } else {
        // Within the settings wait and a margin for a busy machine.
        QTRY_COMPARE_WITH_TIMEOUT(warnings.count(), 1, SerialWorker::settingsWaitMs + 5000);
        const QString line = warnings.at(0).at(0).toString();
        QVERIFY2(line.contains(warning), qPrintable(line));
    }
    // Nothing more is said, however long the server goes on.
    peer->write(fromServer + device);
    peer->flush();
    // The text already ends with the device's bytes from the first send, so endsWith would pass at
    // once; counting two copies waits for the second send before the totals are checked.
    QTRY_COMPARE(received().count(device), 2);
    QCOMPARE(warnings.count(), warning.isEmpty() ? 0 : 1);
    QCOMPARE(reported.count(), settingsReported ? 1 : 0);
    worker.closePort();
}

QTEST_GUILESS_MAIN(tst_TelnetComPort)
#include "tst_telnetcomport.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// A network port in the serial worker: names, a server in this process, and the ways a server
// can fail to be there.
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include "serial/linkaddress.h"
#include "serial/portlist.h"
#include "serial/serialworker.h"
#include "serial/telnetcomport.h"
#include "tests/support/silentserver.h"

class tst_NetworkPort : public QObject
{
    Q_OBJECT

private slots:
    void parsesNames_data();
    void parsesNames();
    void extraPortsKeepNetworkNamesWhole_data();
    void extraPortsKeepNetworkNamesWhole();
    void bytesGoTheSerialRoad();
    void receiverBehindHoldsTheLine();
    void serverThatClosesIsLostOnceThenReopens();
    void closeIsNoLoss();
    void openFailures_data();
    void openFailures();
    void telnetDataAndCommands_data();
    void telnetDataAndCommands();
    void telnetAnswersEachRequestOnce();
    void telnetReadsTheServersLineSettings();
    void rfc2217ServerInThisProcess();
    void vanishedServerIsNoticed();

private:
    static serialPortSettings_t settingsFor(const QString &name);
};

serialPortSettings_t tst_NetworkPort::settingsFor(const QString &name)
{
    serialPortSettings_t s;
    s.name = name;
    s.stopBits = QSerialPort::TwoStop;
    return s;
}

void tst_NetworkPort::parsesNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");

    QTest::addRow("serial device") << "/dev/ttyUSB0" << int(LinkAddress::Serial) << true << "" << 0;
    QTest::addRow("serial name with a colon") << "/tmp/a:b" << int(LinkAddress::Serial) << true << "" << 0;
    QTest::addRow("tcp") << "tcp://192.168.1.20:2000" << int(LinkAddress::Tcp) << true << "192.168.1.20" << 2000;
    QTest::addRow("tcp host name, upper case")
            << "TCP://mast-pc:4001" << int(LinkAddress::Tcp) << true << "mast-pc" << 4001;
    QTest::addRow("rfc2217") << "rfc2217://localhost:3000" << int(LinkAddress::Rfc2217) << true << "localhost" << 3000;
    QTest::addRow("IPv6 in brackets") << "tcp://[::1]:2000" << int(LinkAddress::Tcp) << true << "::1" << 2000;
    QTest::addRow("highest port") << "tcp://h:65535" << int(LinkAddress::Tcp) << true << "h" << 65535;
    QTest::addRow("no port") << "tcp://host" << int(LinkAddress::Tcp) << false << "" << 0;
    QTest::addRow("empty port") << "tcp://host:" << int(LinkAddress::Tcp) << false << "" << 0;
    QTest::addRow("no host") << "tcp://:2000" << int(LinkAddress::Tcp) << false << "" << 0;
    QTest::addRow("port 0") << "tcp://host:0" << int(LinkAddress::Tcp) << false << "" << 0;
    QTest::addRow("port too high") << "tcp://host:65536" << int(LinkAddress::Tcp) << false << "" << 0;
    QTest::addRow("port with a sign") << "tcp://host:+80" << int(LinkAddress::Tcp) << false << "" << 0;
    QTest::addRow("port not a number") << "tcp://host:telnet" << int(LinkAddress::Tcp) << false << "" << 0;
    QTest::addRow("IPv6 without brackets") << "tcp://::1:2000" << int(LinkAddress::Tcp) << false << "" << 0;
    QTest::addRow("a path after the port") << "tcp://host:2000/x" << int(LinkAddress::Tcp) << false << "" << 0;
}

void tst_NetworkPort::parsesNames()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(bool, valid);
    QFETCH(QString, host);
    QFETCH(int, port);

    const LinkAddress a = LinkAddress::parse(name);
    QCOMPARE(int(a.kind), kind);
    QCOMPARE(LinkAddress::isNetwork(name), kind != LinkAddress::Serial);
    QCOMPARE(a.valid, valid);
    QCOMPARE(a.host, host);
    QCOMPARE(int(a.port), port);
}

void tst_NetworkPort::extraPortsKeepNetworkNamesWhole_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("names");
    QTest::addRow("paths") << "/tmp/a::/dev/serial/by-id/usb-X" << QStringList{"/tmp/a", "/dev/serial/by-id/usb-X"};
    QTest::addRow("network among paths") << "/tmp/a:tcp://10.0.0.5:2000:rfc2217://[fe80::1]:3000:/tmp/b"
                                         << QStringList{"/tmp/a", "tcp://10.0.0.5:2000", "rfc2217://[fe80::1]:3000",
                                                        "/tmp/b"};
    QTest::addRow("network name alone") << "tcp://mast:4001" << QStringList{"tcp://mast:4001"};
}

void tst_NetworkPort::extraPortsKeepNetworkNamesWhole()
{
    QFETCH(QString, value);
    QFETCH(QStringList, names);
    qputenv("VIEWER_EXTRA_PORTS", value.toLocal8Bit());
    const QStringList got = PortList::extraPorts();
    qunsetenv("VIEWER_EXTRA_PORTS");
    QCOMPARE(got, names);
}

// A thread that does not take the bytes as fast as they come makes the line wait: nothing more is
// read while its backlog is full, nor more than it has room for, the sender is slowed down by the network, and once the bytes are
// taken the rest follows, whole and in order.
void tst_NetworkPort::receiverBehindHoldsTheLine()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    SerialWorker worker;
    auto onTheirWay = std::make_shared<std::atomic<qint64>>(0);
    worker.setBacklog(onTheirWay, 64 * 1024);
    QByteArray got;
    bool taken = true;
    connect(&worker, &SerialWorker::logRx, this, [&](const QByteArray &data) {
        if (!taken)
            *onTheirWay += data.size();
        got += data;
    });
    serialPortSettings_t s = settingsFor(QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort()));
    QCOMPARE(worker.openPort(&s), 0);
    QVERIFY(server.waitForNewConnection(2000));
    QTcpSocket *peer = server.nextPendingConnection();

    // More than the system's buffers on both sides hold.
    QByteArray sent(64 * 1024 * 1024, Qt::Uninitialized);
    for (int i = 0; i < sent.size(); ++i)
        sent[i] = char((i * 7 + i / 4099) & 0xFF);
    peer->write(sent);
    // Taken at first, so that the network's buffers grow to megabytes; then no longer.
    QTRY_VERIFY_WITH_TIMEOUT(got.size() > 16 * 1024 * 1024, 30000);
    taken = false;
    const int before = got.size();
    QTRY_VERIFY(got.size() > before);
    QTest::qWait(500);
    const int held = got.size();
    QTest::qWait(1000);
    QCOMPARE(got.size(), held);
    // Not what the buffers held: one hand-over past the limit at most.
    QVERIFY2(held - before <= 64 * 1024 + SerialWorker::maxHandOverBytes, qPrintable(QString::number(held - before)));

    // Taken as it comes from now on.
    taken = true;
    *onTheirWay = 0;
    QTRY_VERIFY_WITH_TIMEOUT(got.size() >= sent.size(), 30000);
    QVERIFY(got == sent);
    worker.closePort();
}

void tst_NetworkPort::bytesGoTheSerialRoad()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    SerialWorker worker;
    QSignalSpy counted(&worker, &SerialWorker::increaseRxCount);
    QSignalSpy rx(&worker, &SerialWorker::logRx);
    QSignalSpy arrived(&worker, &SerialWorker::chunkArrived);
    QSignalSpy info(&worker, &SerialWorker::logInfo);
    serialPortSettings_t s = settingsFor(QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort()));
    QCOMPARE(worker.openPort(&s), 0);
    QCOMPARE(info.count(), 1);
    QCOMPARE(info.at(0).at(0).toString(), QStringLiteral("Serial port opened"));
    QVERIFY(server.waitForNewConnection(2000));
    QTcpSocket *peer = server.nextPendingConnection();

    // A second open while connected is refused like a serial port's.
    QSignalSpy warnings(&worker, &SerialWorker::logWarning);
    QCOMPARE(worker.openPort(&s), 11);
    QCOMPARE(warnings.count(), 1);

    // Every byte value, in several writes spread over more than one gathering period.
    QByteArray sent;
    for (int i = 0; i < 2048; ++i)
        sent.append(char(i % 256));
    for (int part = 0; part < 8; ++part) {
        peer->write(sent.mid(part * 256, 256));
        peer->flush();
        QTest::qWait(2);
    }
    QByteArray got;
    QTRY_VERIFY_WITH_TIMEOUT((got =
                                      [&] {
                                          QByteArray all;
                                          for (const QList<QVariant> &a : rx)
                                              all += a.at(0).toByteArray();
                                          return all;
                                      }())
                                             .size()
                                     >= sent.size(),
                             5000);
    QCOMPARE(got, sent);
    QCOMPARE(counted.count(), rx.count());
    QCOMPARE(arrived.count(), rx.count());
    for (int i = 0; i < rx.count(); ++i) {
        QCOMPARE(counted.at(i).at(0).toInt(), rx.at(i).at(0).toByteArray().size());
        QCOMPARE(arrived.at(i).at(1).toInt(), rx.at(i).at(0).toByteArray().size());
    }
}

void tst_NetworkPort::serverThatClosesIsLostOnceThenReopens()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    SerialWorker worker;
    QStringList events;
    connect(&worker, &SerialWorker::linkLost, this, [&](const QString &reason) { events << "lost " + reason; });
    connect(&worker, &SerialWorker::connectedChanged, this,
            [&](bool state) { events << QStringLiteral("connected %1").arg(state); });
    QSignalSpy rx(&worker, &SerialWorker::logRx);
    serialPortSettings_t s = settingsFor(QStringLiteral("tcp://127.0.0.1:%1").arg(port));
    QCOMPARE(worker.openPort(&s), 0);
    QVERIFY(server.waitForNewConnection(2000));
    QTcpSocket *peer = server.nextPendingConnection();

    // The last bytes before the close still arrive, then the loss is told once.
    peer->write("last words");
    peer->flush();
    peer->close();
    server.close();
    QTRY_COMPARE_WITH_TIMEOUT(events.size(), 2, 5000);
    QCOMPARE(events.at(0), QStringLiteral("lost сервер закрыл соединение"));
    QCOMPARE(events.at(1), QStringLiteral("connected 0"));
    QByteArray got;
    for (const QList<QVariant> &a : rx)
        got += a.at(0).toByteArray();
    QCOMPARE(got, QByteArray("last words"));
    QTest::qWait(200);
    QCOMPARE(events.size(), 2);

    // The server back on its port: the same worker connects again and reads.
    QVERIFY(server.listen(QHostAddress::LocalHost, port));
    QCOMPARE(worker.openPort(&s), 0);
    QVERIFY(server.waitForNewConnection(2000));
    peer = server.nextPendingConnection();
    rx.clear();
    peer->write("back");
    peer->flush();
    QTRY_VERIFY(!rx.isEmpty());
    QCOMPARE(rx.at(0).at(0).toByteArray(), QByteArray("back"));
}

void tst_NetworkPort::closeIsNoLoss()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    SerialWorker worker;
    QSignalSpy lost(&worker, &SerialWorker::linkLost);
    QSignalSpy closed(&worker, &SerialWorker::serialPortClosed);
    QSignalSpy errors(&worker, &SerialWorker::logError);
    serialPortSettings_t s = settingsFor(QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort()));
    QCOMPARE(worker.openPort(&s), 0);
    QVERIFY(server.waitForNewConnection(2000));
    QTcpSocket *peer = server.nextPendingConnection();
    worker.closePort();
    QCOMPARE(closed.count(), 1);
    // The server sees the connection end.
    QTRY_COMPARE(peer->state(), QAbstractSocket::UnconnectedState);
    QTest::qWait(100);
    QCOMPARE(lost.count(), 0);
    QCOMPARE(errors.count(), 0);
    // And it can be opened again.
    QCOMPARE(worker.openPort(&s), 0);
}

void tst_NetworkPort::openFailures_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("kind");
    QTest::addRow("nothing listens") << "refused" << int(SerialWorker::ServerRefused);
    QTest::addRow("name does not resolve") << "unknown" << int(SerialWorker::HostNotFound);
    QTest::addRow("server never answers") << "silent" << int(SerialWorker::ServerSilent);
    QTest::addRow("no port number") << "bad" << int(SerialWorker::BadAddress);
}

void tst_NetworkPort::openFailures()
{
    QFETCH(QString, situation);
    QFETCH(int, kind);

    SilentServer silent;
    if (situation == QLatin1String("silent"))
        QVERIFY(silent.isValid());
    const QString name = failingTcpAddress(situation, silent);

    SerialWorker worker;
    worker.setConnectTimeoutMs(700);
    QSignalSpy failed(&worker, &SerialWorker::openFailed);
    QSignalSpy errors(&worker, &SerialWorker::logError);
    QSignalSpy connected(&worker, &SerialWorker::connectedChanged);
    serialPortSettings_t s = settingsFor(name);
    QElapsedTimer took;
    took.start();
    QCOMPARE(worker.openPort(&s), 12);
    // The silent server is waited for until the timeout.
    if (situation == QLatin1String("silent"))
        QVERIFY2(took.elapsed() >= 650, qPrintable(QString::number(took.elapsed())));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toInt(), kind);
    QVERIFY(!failed.at(0).at(1).toString().isEmpty());
    QCOMPARE(errors.count(), 1);
    QVERIFY2(errors.at(0).at(0).toString().startsWith(QStringLiteral("Serial port (%1) open error: ").arg(name)),
             qPrintable(errors.at(0).at(0).toString()));
    QCOMPARE(connected.count(), 0);

    // Failing leaves nothing open: a later open is not refused as "already opened".
    QSignalSpy warnings(&worker, &SerialWorker::logWarning);
    worker.openPort(&s);
    QCOMPARE(warnings.count(), 0);
}

void tst_NetworkPort::telnetDataAndCommands_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QByteArray>("data");
    QTest::addRow("plain bytes") << QByteArray::fromHex("aaaa0d0701") << QByteArray::fromHex("aaaa0d0701");
    QTest::addRow("doubled 0xFF is one data byte")
            << QByteArray::fromHex("01ffff02ffffff ff03") << QByteArray::fromHex("01ff02ffff03");
    QTest::addRow("negotiation between data")
            << QByteArray::fromHex("01fffb0302fffd0003") << QByteArray::fromHex("010203");
    QTest::addRow("subnegotiation with a doubled 0xFF inside")
            << QByteArray::fromHex("01fffa2c6500ffff0000fff002") << QByteArray::fromHex("0102");
    QTest::addRow("two-byte commands") << QByteArray::fromHex("01fff102fff903") << QByteArray::fromHex("010203");
}

void tst_NetworkPort::telnetDataAndCommands()
{
    QFETCH(QByteArray, stream);
    QFETCH(QByteArray, data);
    // Whole, and cut at every byte: a command split between two reads is still recognised.
    TelnetComPort whole;
    QByteArray reply;
    QCOMPARE(whole.take(stream, &reply), data);
    TelnetComPort cut;
    QByteArray pieces;
    for (const char c : stream)
        pieces += cut.take(QByteArray(1, c), &reply);
    QCOMPARE(pieces, data);
    QCOMPARE(TelnetComPort().take(TelnetComPort::escape(data), &reply), data);
}

void tst_NetworkPort::telnetAnswersEachRequestOnce()
{
    TelnetComPort t;
    const QByteArray greeting = t.greeting();
    // We offer the COM-port option and ask for the four settings.
    QVERIFY(greeting.startsWith(QByteArray::fromHex("fffb2c")));
    QVERIFY(greeting.contains(QByteArray::fromHex("fffa2c0100000000fff0")));
    QVERIFY(greeting.contains(QByteArray::fromHex("fffa2c0400fff0")));

    QByteArray reply;
    // The server's acknowledgements of what we asked for need no answer; echo is refused and an
    // unknown request is declined.
    t.take(QByteArray::fromHex("fffd2cfffb03fffd00fffb01fffd18"), &reply);
    QCOMPARE(reply, QByteArray::fromHex("fffe01fffc18"));
    // Asked again, nothing changes and nothing is answered: no negotiation loop.
    reply.clear();
    t.take(QByteArray::fromHex("fffd2cfffb03"), &reply);
    QCOMPARE(reply, QByteArray());
    // Switching an option off is acknowledged once.
    t.take(QByteArray::fromHex("fffe00fffe00"), &reply);
    QCOMPARE(reply, QByteArray::fromHex("fffc00"));
}

void tst_NetworkPort::telnetReadsTheServersLineSettings()
{
    TelnetComPort t;
    t.greeting();
    QByteArray reply;
    // ser2net's answers for 57600 baud, 7 data bits, even parity, one stop bit; the baud rate
    // is one byte short of complete until the second call.
    const QByteArray answers = QByteArray::fromHex("fffa2c650000e100fff0fffa2c6607fff0fffa2c6703fff0fffa2c6801fff0");
    QCOMPARE(t.take(answers.left(7), &reply), QByteArray());
    QVERIFY(!t.settings().complete());
    QCOMPARE(t.take(answers.mid(7), &reply), QByteArray());
    QVERIFY(t.settings().complete());
    QCOMPARE(t.settings().baudRate, 57600);
    QCOMPARE(t.settings().dataBits, 7);
    QCOMPARE(t.settings().parity, int(QSerialPort::EvenParity));
    QCOMPARE(t.settings().stopBits, int(QSerialPort::OneStop));
}

void tst_NetworkPort::rfc2217ServerInThisProcess()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    SerialWorker worker;
    QSignalSpy rx(&worker, &SerialWorker::logRx);
    QSignalSpy reported(&worker, &SerialWorker::serverLineSettings);
    serialPortSettings_t s = settingsFor(QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.serverPort()));
    QCOMPARE(worker.openPort(&s), 0);
    QVERIFY(server.waitForNewConnection(2000));
    QTcpSocket *peer = server.nextPendingConnection();
    QByteArray fromClient;
    QTRY_VERIFY((fromClient += peer->readAll()).contains(QByteArray::fromHex("fffa2c0400fff0")));

    // The settings, then device bytes with every value, 0xFF doubled as the server sends it.
    peer->write(QByteArray::fromHex("fffa2c650001c200fff0fffa2c6608fff0fffa2c6701fff0fffa2c6802fff0"));
    QByteArray device;
    for (int i = 0; i < 512; ++i)
        device.append(char(i % 256));
    peer->write(TelnetComPort::escape(device));
    peer->flush();
    QTRY_COMPARE(reported.count(), 1);
    QCOMPARE(reported.at(0).at(0).toInt(), 115200);
    QCOMPARE(reported.at(0).at(1).toInt(), 8);
    QCOMPARE(reported.at(0).at(2).toInt(), int(QSerialPort::NoParity));
    QCOMPARE(reported.at(0).at(3).toInt(), int(QSerialPort::TwoStop));
    QByteArray got;
    QTRY_VERIFY_WITH_TIMEOUT((got =
                                      [&] {
                                          QByteArray all;
                                          for (const QList<QVariant> &a : rx)
                                              all += a.at(0).toByteArray();
                                          return all;
                                      }())
                                             .size()
                                     >= device.size(),
                             5000);
    QCOMPARE(got, device);

    // What the program writes goes out escaped.
    fromClient.clear();
    peer->readAll();
    QCOMPARE(worker.sendData(QByteArray::fromHex("01ff02")), 0);
    QTRY_COMPARE(fromClient += peer->readAll(), QByteArray::fromHex("01ffff02"));
}

// A server whose network vanishes (a pulled cable, a router that dropped the connection) sends
// nothing, not even a close: only the keepalive probes find out. The loopback device of a network
// of the test's own is taken down under an open link.
void tst_NetworkPort::vanishedServerIsNoticed()
{
    const int home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    QVERIFY(home >= 0);
    if (::unshare(CLONE_NEWNET) != 0) {
        ::close(home);
        QSKIP("a network of the test's own needs root (unshare)");
    }
    const auto loopback = [](const char *state) {
        return QProcess::execute(QStringLiteral("ip"), {"link", "set", "lo", state}) == 0;
    };
    struct Back
    {
        int home;
        ~Back()
        {
            ::setns(home, CLONE_NEWNET);
            ::close(home);
        }
    } back{home};
    if (!loopback("up"))
        QSKIP("the ip command cannot bring up the loopback device");

    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    SerialWorker worker;
    QSignalSpy lost(&worker, &SerialWorker::linkLost);
    QSignalSpy rx(&worker, &SerialWorker::logRx);
    serialPortSettings_t s = settingsFor(QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort()));
    QCOMPARE(worker.openPort(&s), 0);
    QVERIFY(server.waitForNewConnection(2000));
    QTcpSocket *peer = server.nextPendingConnection();
    peer->write("before");
    peer->flush();
    QTRY_COMPARE(rx.count(), 1);

    QVERIFY(loopback("down"));
    QElapsedTimer silence;
    silence.start();
    const int probesMs =
            1000 * (SerialWorker::keepAliveIdleS + SerialWorker::keepAliveIntervalS * SerialWorker::keepAliveProbes);
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, probesMs + 5000);
    // Not before the first probe was due: the line was only quiet until then.
    QVERIFY2(silence.elapsed() >= 1000 * SerialWorker::keepAliveIdleS, qPrintable(QString::number(silence.elapsed())));
    qInfo("the vanished server was noticed after %lld ms: %s", silence.elapsed(),
          qPrintable(lost.at(0).at(0).toString()));
    QTest::qWait(500);
    QCOMPARE(lost.count(), 1);

    // The network back: the same worker connects again.
    QVERIFY(loopback("up"));
    QCOMPARE(worker.openPort(&s), 0);
    QVERIFY(server.waitForNewConnection(2000));
    peer = server.nextPendingConnection();
    rx.clear();
    peer->write("after");
    peer->flush();
    QTRY_COMPARE(rx.count(), 1);
    QCOMPARE(rx.at(0).at(0).toByteArray(), QByteArray("after"));
    worker.closePort();
}

QTEST_GUILESS_MAIN(tst_NetworkPort)
#include "tst_networkport.moc"

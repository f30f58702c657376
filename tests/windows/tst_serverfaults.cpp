// SPDX-License-Identifier: GPL-3.0-or-later
// An RFC 2217 server that misbehaves, seen from the window: each fault is one line in the log, and
// the device's data goes on arriving. Built once per program.
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include "linkview/statusline.h"
#include "serial/telnetcomport.h"
#include "tests/support/programundertest.h"
#include "tests/windows/programwindowfixture.h"

namespace {

const ProgramUnderTest &program = programUnderTest();

constexpr char IAC = char(255);
constexpr char SB = char(250);
constexpr char SE = char(240);

// A COM-port option report: the server's code (request + 100) and its value.
QByteArray report(int code, const QByteArray &value)
{
    return QByteArray() + IAC + SB + char(44) + char(code) + TelnetComPort::escape(value) + IAC + SE;
}

QByteArray settingsAnswer(quint32 baud, char dataBits)
{
    QByteArray speed;
    for (const int shift : {24, 16, 8, 0})
        speed.append(char(baud >> shift));
    return report(101, speed) + report(102, QByteArray(1, dataBits)) + report(103, QByteArray(1, 1))
            + report(104, QByteArray(1, 2));
}

} // namespace

class tst_ServerFaults : public QObject, private ProgramWindowFixture
{
    Q_OBJECT

private slots:
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }
    void eachFaultIsOneLine_data();
    void eachFaultIsOneLine();
};

void tst_ServerFaults::eachFaultIsOneLine_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QString>("line");
    // A report cut before its end: everything after it would be taken for the report.
    QTest::addRow("subnegotiation without its end") << QByteArray() + IAC + SB + char(44) + char(101) + char(0)
                    + char(1) << "прислал команду telnet без конца; она отброшена после 256 байт";
    QTest::addRow("baud rate 0") << settingsAnswer(0, 8) << "неправдоподобные настройки линии: baud rate 0";
    QTest::addRow("data bits 9") << settingsAnswer(115200, 9) << "неправдоподобные настройки линии: data bits 9";
    QTest::addRow("settings never answered") << QByteArray() << "не ответил за 3 с на запрос настроек";
    QTest::addRow("a sound server") << settingsAnswer(115200, 8) << "сообщил настройки своей линии: 115200 бод, 8";
}

void tst_ServerFaults::eachFaultIsOneLine()
{
    QFETCH(QByteArray, first);
    QFETCH(QString, line);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QPointer<QTcpSocket> client;
    QTimer sender;
    int sent = 0;
    connect(&server, &QTcpServer::newConnection, this, [&] {
        client = server.nextPendingConnection();
        client->write(first);
        sender.start(20);
    });
    connect(&sender, &QTimer::timeout, this, [&] {
        if (!client)
            return;
        QByteArray frames;
        for (int i = 0; i < 10; ++i)
            frames += program.validFrame(sent++);
        client->write(TelnetComPort::escape(frames));
    });

    const QString url = QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.serverPort());
    connectTo(url);
    QTRY_VERIFY_WITH_TIMEOUT(linesWith(line) == 1, 10000);
    // The data after the fault is the device's.
    QTRY_VERIFY_WITH_TIMEOUT(window->status()->shown().frames >= 50, 10000);
    // Once, whatever comes after; and no other line about the server's settings.
    QTest::qWait(500);
    QCOMPARE(linesWith(line), 1);
    QCOMPARE(linesWith(QStringLiteral("Сервер ")), 1);
    QVERIFY2(linesWith(url) >= 1, qPrintable(logLines().join(QLatin1Char('\n'))));
}

QTEST_MAIN(tst_ServerFaults)
#include "tst_serverfaults.moc"

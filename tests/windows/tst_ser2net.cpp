// SPDX-License-Identifier: GPL-3.0-or-later
// A device behind a serial server, through a real window: ser2net serves one end of a socat line
// on 127.0.0.1, the simulator (or the test) plays the device on the other end, and the window
// connects to tcp://127.0.0.1:N. Built once per program. NETWORK_RESTARTS sets how many server
// restarts the restart test makes (default 20).
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include "linkview/autoreconnect.h"
#include "log/loglimit.h"
#include "tools/devsim/deviceframes.h"
#include "mainwindow.h"
#include "linkview/statusline.h"
#include "tests/support/processusage.h"
#include "tests/support/programundertest.h"
#include "tests/support/ser2netserver.h"
#include "tests/support/silentserver.h"
#include "tests/support/simulatorprocess.h"
#include "tests/support/windowprobe.h"
#include "tests/windows/programwindowfixture.h"
#include "window/windowactions.h"

namespace {

const ProgramUnderTest &program = programUnderTest();
// The simulator plays three objects unless told otherwise.
const int framesPerMessage = program.framesPerMessage(3);

} // namespace

class tst_Ser2Net : public QObject, private ProgramWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }
    void dataArrivesWhole_data();
    void dataArrivesWhole();
    void lossThenOnePressReconnects();
    void serverRestartsWithAutomaticReconnect();
    void serverNotThere_data();
    void serverNotThere();
    void rfc2217SettingsAndEscapedData();

private:
    qint64 frames() const { return window->status()->shown().frames; }
    // Frames written into the device end reach the window through the server.
    void sendAndExpect(Ser2NetServer &server, int count, int seed);
};

void tst_Ser2Net::initTestCase()
{
    // As the program's start does: the memory figures below count on it.
    LogLimit::prepareProcess();
}

void tst_Ser2Net::sendAndExpect(Ser2NetServer &server, int count, int seed)
{
    QTRY_VERIFY_WITH_TIMEOUT(server.deviceOpen(), 5000);
    const qint64 base = frames();
    QByteArray burst;
    for (int i = 0; i < count; ++i)
        burst += program.validFrame(seed * count + i);
    QVERIFY(server.line().write(burst));
    // viewer confirms the last record by the pause after it.
    QTRY_COMPARE_WITH_TIMEOUT(frames() - base, qint64(count), 5000);
}

void tst_Ser2Net::dataArrivesWhole_data()
{
    QTest::addColumn<QStringList>("simulator");
    QTest::addRow("steady, in random chunks") << QStringList{"--rate", "50", "--count", "60", "--random-chunks"};
    QTest::addRow("full line rate") << QStringList{"--rate", "max", "--duration", "4"};
}

void tst_Ser2Net::dataArrivesWhole()
{
    QFETCH(QStringList, simulator);
    Ser2NetServer server;
    QVERIFY2(server.start(false), qPrintable(server.error()));
    connectTo(server.url());
    if (QTest::currentTestFailed())
        return;

    // The operator can see that the line settings are not the program's here.
    QVERIFY2(window->status()->text().contains(QStringLiteral("настройки линии задаёт сервер")),
             qPrintable(window->status()->text()));
    QVERIFY2(window->actions()->aboutText().contains(QStringLiteral("задаёт сервер")),
             qPrintable(window->actions()->aboutText()));

    QTRY_VERIFY_WITH_TIMEOUT(server.deviceOpen(), 5000);
    SimulatorProcess sim;
    QVERIFY(sim.run(program.simulatorDevice + QStringList{"--port", server.line().testPath()} + simulator));
    QVERIFY2(sim.finish(), qPrintable(sim.errorOutput()));
    const SimulatorProcess::Summary s = sim.summary();
    QVERIFY2(s.messages > 0, qPrintable(sim.errorOutput()));
    QCOMPARE(s.dropped, 0);
    // No frame lost on the way through the server.
    QTRY_COMPARE_WITH_TIMEOUT(frames(), s.messages * framesPerMessage, 5000);
    QCOMPARE(window->status()->shown().bytes, s.bytes);
    QCOMPARE(linesWith(QStringLiteral("Ошибка")), 0);
}

void tst_Ser2Net::lossThenOnePressReconnects()
{
    Ser2NetServer server;
    QVERIFY2(server.start(), qPrintable(server.error()));
    connectTo(server.url());
    if (QTest::currentTestFailed())
        return;
    sendAndExpect(server, 20, 0);
    if (QTest::currentTestFailed())
        return;

    const int linesBefore = logLines().size();
    server.stopServer();
    QTRY_VERIFY_WITH_TIMEOUT(!button()->isChecked(), 5000);
    QTRY_COMPARE(linesWith(QStringLiteral("Связь с портом %1 потеряна").arg(server.url())), 1);
    QTest::qWait(300);
    const QStringList after = logLines().mid(linesBefore);
    QVERIFY2(after.size() >= 1 && after.size() <= 3, qPrintable(after.join(" | ")));
    QVERIFY2(window->status()->text().startsWith(QStringLiteral("Связь потеряна: ")),
             qPrintable(window->status()->text()));

    QVERIFY2(server.startServer(), qPrintable(server.error()));
    connectTo(server.url());
    if (QTest::currentTestFailed())
        return;
    sendAndExpect(server, 20, 1);
}

void tst_Ser2Net::serverRestartsWithAutomaticReconnect()
{
    bool ok = false;
    const int restarts = qMax(1, qEnvironmentVariableIntValue("NETWORK_RESTARTS", &ok));
    // Restarts a few seconds apart are a link that keeps dropping: each return waits twice as long
    // as the one before (up to 30 s), so the default run stays short.
    const int cycles = ok ? restarts : 4;
    Ser2NetServer server;
    QVERIFY2(server.start(), qPrintable(server.error()));
    window->findChild<QCheckBox *>("checkBox_autoReconnect")->setChecked(true);
    connectTo(server.url());
    if (QTest::currentTestFailed())
        return;
    sendAndExpect(server, 20, 0);
    if (QTest::currentTestFailed())
        return;

    const QString lost = QStringLiteral("Связь с портом %1 потеряна").arg(server.url());
    const QString back = QStringLiteral("Связь с портом %1 восстановлена").arg(server.url());
    const QString flapping = QStringLiteral("Связь с портом %1 рвётся, ").arg(server.url());
    double rssAfterFirst = 0;
    qint64 maxLateMs = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        server.stopServer();
        QTRY_COMPARE_WITH_TIMEOUT(linesWith(lost), cycle + 1, 5000);
        QElapsedTimer down;
        down.start();
        QVERIFY2(server.startServer(), qPrintable(server.error()));
        // Retried after 1 s, then 2 s, 4 s ... while the link keeps dropping: back within that
        // and the connect.
        const int delayMs = qMin(AutoReconnect::maxIntervalMs, AutoReconnect::intervalMs << qMin(cycle, 16));
        QTRY_VERIFY_WITH_TIMEOUT(window->status()->text().startsWith(QStringLiteral("Подключено")), delayMs + 4000);
        maxLateMs = qMax(maxLateMs, down.elapsed() - delayMs);
        QVERIFY(button()->isChecked());
        sendAndExpect(server, 10, cycle + 1);
        if (QTest::currentTestFailed())
            return;
        if (cycle == 0)
            rssAfterFirst = ProcessUsage::residentMiB();
    }
    const double rss = ProcessUsage::residentMiB();
    // One loss line per restart, no failure lines for the retries in between; the first return is
    // told, the later ones by the line of each new delay (up to 30 s, then the same delay).
    QCOMPARE(linesWith(lost), cycles);
    QCOMPARE(linesWith(QStringLiteral("Ошибка")), 0);
    QCOMPARE(linesWith(back), 1);
    QCOMPARE(linesWith(flapping), qMin(cycles - 1, 5));
    qInfo("%d server restarts: every one reported once and reconnected, back at most %lld ms after its retry was "
          "due; resident %.1f MiB after the first, %.1f MiB at the end",
          cycles, maxLateMs, rssAfterFirst, rss);
    if (ProcessUsage::memoryIsMeasurable())
        QVERIFY2(rss - rssAfterFirst < 16, qPrintable(QString::number(rss - rssAfterFirst)));
}

void tst_Ser2Net::serverNotThere_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("reason");
    QTest::addRow("nothing listens") << "refused"
                                     << "отказал в подключении";
    QTest::addRow("name does not resolve") << "unknown"
                                           << "не найден";
    QTest::addRow("no port number") << "bad"
                                    << "не понят";
    QTest::addRow("server never answers") << "silent"
                                          << "не отвечает, попытка прекращена";
}

void tst_Ser2Net::serverNotThere()
{
    QFETCH(QString, situation);
    QFETCH(QString, reason);

    SilentServer silent;
    QString port;
    if (situation == QLatin1String("refused")) {
        port = QStringLiteral("tcp://127.0.0.1:%1").arg(freeTcpPort());
    } else if (situation == QLatin1String("unknown")) {
        port = QStringLiteral("tcp://no-such-host.invalid:2000");
    } else if (situation == QLatin1String("silent")) {
        QVERIFY(silent.isValid());
        port = QStringLiteral("tcp://127.0.0.1:%1").arg(silent.port());
    } else {
        port = QStringLiteral("tcp://127.0.0.1");
    }

    const int linesBefore = logLines().size();
    window->findChild<QComboBox *>(program.portBox)->setCurrentText(port);
    button()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!button()->isChecked(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(linesWith(reason), 1, 2000);
    QTest::qWait(200);
    const QStringList after = logLines().mid(linesBefore);
    // The failure is one line naming the port and the reason (the viewer's connect request
    // itself writes nothing).
    QVERIFY2(after.size() == 1 && after.at(0).contains(port), qPrintable(after.join(" | ")));
    QCOMPARE(window->status()->text().section(QStringLiteral(" | "), 0, 0), QStringLiteral("Отключено"));

    // One press tries again.
    button()->click();
    QTRY_COMPARE_WITH_TIMEOUT(linesWith(reason), 2, 10000);
}

void tst_Ser2Net::rfc2217SettingsAndEscapedData()
{
    // Settings that are not the program's own, so that they can only come from the server.
    Ser2NetServer server(Ser2NetServer::Rfc2217, QStringLiteral("57600e71"));
    QVERIFY2(server.start(), qPrintable(server.error()));
    connectTo(server.url());
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE(linesWith(QStringLiteral("Сервер %1 сообщил настройки своей линии: 57600 бод, 7E1").arg(server.url())),
                 1);

    QTRY_VERIFY_WITH_TIMEOUT(server.deviceOpen(), 5000);
    const qint64 bytesBefore = window->status()->shown().bytes;
    const qint64 framesBefore = frames();
    QByteArray burst;
    constexpr int count = 40;
    for (int i = 0; i < count; ++i)
        burst += program.escapedFrame(i);
    QVERIFY(burst.count(char(0xFF)) >= count);
    QVERIFY(server.line().write(burst));
    // Every frame whole, and every byte counted once: 0xFF arrives single.
    QTRY_COMPARE_WITH_TIMEOUT(frames() - framesBefore, qint64(count), 5000);
    QTRY_COMPARE(window->status()->shown().bytes - bytesBefore, qint64(burst.size()));
    QCOMPARE(linesWith(QStringLiteral("Ошибка")), 0);

    QVERIFY2(window->status()->text().contains(QStringLiteral("настройки линии задаёт сервер")),
             qPrintable(window->status()->text()));
}

QTEST_MAIN(tst_Ser2Net)
#include "tst_ser2net.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// Limits on time and CPU through the real window, where the limit is the behaviour: a missing port
// is retried without spinning, the window keeps answering while a server is away or a replay
// brings megabytes at once, the no-data warning and a paced replay keep their time. The functional
// side of each lives with the window's own tests. Built once per program.
#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include "capture/captureplayer.h"
#include "linkview/autoreconnect.h"
#include "linkview/capturecontrols.h"
#include "tests/support/capturefiles.h"
#include "mainwindow.h"
#include "linkview/statusline.h"
#include "tests/support/processusage.h"
#include "tests/support/programundertest.h"
#include "tests/support/silentserver.h"
#include "tests/support/virtualserialline.h"
#include "tests/support/windowprobe.h"
#include "tests/windows/programwindowfixture.h"

namespace {

const ProgramUnderTest &program = programUnderTest();

// The longest the event loop went without a turn while it runs: a 10-ms timer counts the gaps.
class GapMeter
{
public:
    GapMeter()
    {
        QObject::connect(&tick, &QTimer::timeout, [this] { longest = qMax(longest, sinceTick.restart()); });
        tick.setInterval(10);
        sinceTick.start();
        tick.start();
    }
    qint64 stop()
    {
        tick.stop();
        return longest;
    }

private:
    QTimer tick;
    QElapsedTimer sinceTick;
    qint64 longest = 0;
};

} // namespace

class tst_Limits : public QObject, private ProgramWindowFixture
{
    Q_OBJECT

private slots:
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }
    void retryingAMissingPortDoesNotSpin();
    void noDataWarningComesInTime();
    void windowAnswersWhileTheServerIsAway_data();
    void windowAnswersWhileTheServerIsAway();
    void largeChunksKeepTheWindowAnswering();
    void replayKeepsItsPace_data();
    void replayKeepsItsPace();
};

// The adapter pulled out while the box for automatic reconnect is ticked: three retries of the
// missing port.
void tst_Limits::retryingAMissingPortDoesNotSpin()
{
    VirtualSerialLine line;
    QVERIFY2(line.start(true), qPrintable(line.error()));
    child<QAbstractButton>(QStringLiteral("checkBox_autoReconnect"))->click();
    connectTo(line.devicePath());
    const QString retrying = QStringLiteral("Переподключение к порту %1 каждую секунду...").arg(line.devicePath());
    line.cut();
    QFile::remove(line.devicePath());
    QFile::remove(line.testPath());
    QTRY_COMPARE_WITH_TIMEOUT(linesWith(retrying), 1, 5000);

    const double cpu = ProcessUsage::cpuShareOver(3 * AutoReconnect::intervalMs + 200);
    qInfo("CPU while retrying a missing port: %.1f%% of a core", cpu * 100);
    // 5% is the goal; the margin keeps a loaded machine from failing the suite.
    QVERIFY2(cpu < 0.25, qPrintable(QString::number(cpu)));
    QVERIFY(button()->isChecked());
}

// The promise, in figures of its own: no warning 1.5 s after the last frame, the warning by 2.5 s.
void tst_Limits::noDataWarningComesInTime()
{
    VirtualSerialLine line;
    QVERIFY2(line.start(true), qPrintable(line.error()));
    connectTo(line.devicePath());
    // Started before the frames are sent, `atMost` is never less than the window's own silence.
    QElapsedTimer atMost;
    atMost.start();
    QVERIFY(line.write(program.validFrame(1) + program.validFrame(2)));
    QTRY_VERIFY_WITH_TIMEOUT(window->status()->shown().frames == 2, 5000);
    // Started once both frames are shown, `atLeast` is never more.
    QElapsedTimer atLeast;
    atLeast.start();
    QTest::qWait(qMax(0, 1500 - int(atMost.elapsed())));
    const bool early = window->status()->warnsNoData();
    const qint64 earlyMs = atMost.elapsed();
    QVERIFY2(!early, qPrintable(QStringLiteral("warned %1 ms after the last frame").arg(earlyMs)));
    for (;;) {
        const qint64 silentMs = atLeast.elapsed();
        if (window->status()->warnsNoData())
            break;
        QVERIFY2(silentMs < 2500, qPrintable(QStringLiteral("no warning after %1 ms of silence").arg(silentMs)));
        QTest::qWait(20);
    }
    QTRY_VERIFY_WITH_TIMEOUT(window->status()->text().contains(QStringLiteral("Нет данных")), 2000);
}

void tst_Limits::windowAnswersWhileTheServerIsAway_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addRow("nothing listens") << "refused";
    QTest::addRow("name does not resolve") << "unknown";
    QTest::addRow("no port number") << "bad";
    QTest::addRow("server never answers") << "silent";
}

// The worker waits for the server; the window does not.
void tst_Limits::windowAnswersWhileTheServerIsAway()
{
    QFETCH(QString, situation);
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

    GapMeter gaps;
    const int linesBefore = logLines().size();
    child<QComboBox>(program.portBox)->setCurrentText(port);
    button()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!button()->isChecked(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(logLines().size() > linesBefore, 2000);
    QTest::qWait(200);
    const qint64 longestGap = gaps.stop();
    qInfo("the longest the window did not answer: %lld ms", longestGap);
    QVERIFY2(longestGap < 1000, qPrintable(QString::number(longestGap)));
}

// Forty chunks of a megabyte of noise replayed all at once with the byte log on.
void tst_Limits::largeChunksKeepTheWindowAnswering()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("large.vcap"));
    const int chunks = 40;
    QString error;
    QVERIFY2(CaptureFiles::writeNoise(file, chunks, &error), qPrintable(error));

    child<QAbstractButton>(program.logBox)->click();
    QSignalSpy done(window->capture()->player(), &CapturePlayer::finished);
    QVERIFY(done.isValid());
    QElapsedTimer clock;
    clock.start();
    GapMeter gaps;
    window->replay(file, 0);
    QVERIFY(done.wait(120000));
    const qint64 took = clock.elapsed();
    auto *log = child<QTextEdit>(QStringLiteral("textEdit_log"));
    QTRY_COMPARE(log->toPlainText().count(QStringLiteral("… (1048576 байт)")), chunks);
    const qint64 longest = gaps.stop();
    qInfo("%d chunks of 1 MB replayed in %lld ms; the longest the window did not answer: %lld ms", chunks, took,
          longest);
    QVERIFY2(longest < 1000, qPrintable(QString::number(longest)));
}

void tst_Limits::replayKeepsItsPace_data()
{
    QTest::addColumn<double>("speed");
    QTest::addRow("as recorded") << 1.0;
    QTest::addRow("four times as fast") << 4.0;
}

// Eleven frames 60 ms apart: 0.6 s as recorded, not much longer.
void tst_Limits::replayKeepsItsPace()
{
    QFETCH(double, speed);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("paced.vcap"));
    QList<QByteArray> frames;
    for (int i = 0; i <= 10; ++i)
        frames << program.validFrame(i);
    QString error;
    QVERIFY2(CaptureFiles::writeEvenly(file, 1700000000000, 60000, frames, &error), qPrintable(error));

    CapturePlayer *player = window->capture()->player();
    QElapsedTimer clock;
    clock.start();
    window->replay(file, speed);
    QVERIFY(player->isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(!player->isPlaying(), 5000);
    const qint64 ms = clock.elapsed();
    const qint64 expected = qint64(600 / speed);
    QVERIFY2(ms >= expected - 20 && ms < expected + 400, qPrintable(QString::number(ms)));
}

QTEST_MAIN(tst_Limits)
#include "tst_limits.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// Faults on a real line, through a real window: the far end killed mid-frame and brought back,
// random garbage between frames, and a flood at ten times the line rate. Built once per program.
// FAULT_CYCLES and FAULT_OVERLOAD_S make the runs longer (scripts/faults.sh); FAULT_LOG_BYTES=1 runs
// the flood with the received-byte log on.
#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include "log/loglimit.h"
#include "tools/devsim/deviceframes.h"
#include "mainwindow.h"
#include "linkview/statusline.h"
#include "tests/support/processusage.h"
#include "tests/support/programundertest.h"
#include "tests/support/virtualserialline.h"
#include "tests/support/windowprobe.h"
#include "tests/windows/programwindowfixture.h"

namespace {

const ProgramUnderTest &program = programUnderTest();

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

} // namespace

class tst_Faults : public QObject, private ProgramWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }
    void lossAndReconnect();
    void garbageAndFlood_data();
    void garbageAndFlood();

private:
    qint64 frames() const { return window->status()->shown().frames; }
};

void tst_Faults::initTestCase()
{
    // As the program's start does: the memory figures below count on it.
    LogLimit::prepareProcess();
}

void tst_Faults::lossAndReconnect()
{
    const int cycles = envInt("FAULT_CYCLES", 20);
    constexpr int framesPerCycle = 40;
    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));
    connectTo(line.devicePath());

    int minLines = 1000, maxLines = 0;
    qint64 maxDetectMs = 0;
    double maxCpu = 0;
    double rssAfterFirst = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        // Every whole frame before the cut arrives.
        const qint64 base = frames();
        QByteArray burst;
        for (int i = 0; i < framesPerCycle; ++i)
            burst += program.validFrame(cycle * framesPerCycle + i);
        QVERIFY(line.write(burst + program.validFrame(1).left(program.cutFrameBytes)));
        QTRY_COMPARE_WITH_TIMEOUT(frames() - base, qint64(framesPerCycle), 5000);

        const int linesBefore = logLines().size();
        QElapsedTimer sinceCut;
        sinceCut.start();
        line.cut();
        QTRY_VERIFY_WITH_TIMEOUT(!button()->isChecked(), 5000);
        maxDetectMs = qMax(maxDetectMs, sinceCut.elapsed());

        // Quiet within two seconds: what the process uses while the line stays away. A port that
        // spins keeps a core busy in every window; work that a loaded machine put off (the last
        // picture, the log lines) is over by the second, so the quieter window counts.
        QTest::qWait(200);
        double cpu = 1.0;
        for (int span = 0; span < 2; ++span)
            cpu = qMin(cpu, ProcessUsage::cpuShareOver(500));
        maxCpu = qMax(maxCpu, cpu);
        const int lines = logLines().size() - linesBefore;
        minLines = qMin(minLines, lines);
        maxLines = qMax(maxLines, lines);
        QVERIFY2(lines >= 1 && lines <= 3, qPrintable(logLines().mid(linesBefore).join(" | ")));
        // 5% is the goal; the margin keeps a loaded machine from failing the suite.
        QVERIFY2(cpu < 0.25, qPrintable(QString::number(cpu)));

        QVERIFY2(line.restart(), qPrintable(line.error()));
        connectTo(line.devicePath());
        if (cycle == 0)
            rssAfterFirst = ProcessUsage::residentMiB();
    }
    const double rss = ProcessUsage::residentMiB();
    qInfo("%d cycles: %d to %d log lines per loss, loss seen after at most %lld ms, CPU after the loss at most "
          "%.1f%%, resident %.1f MiB after the first cycle, %.1f MiB at the end",
          cycles, minLines, maxLines, maxDetectMs, maxCpu * 100, rssAfterFirst, rss);
    if (ProcessUsage::memoryIsMeasurable())
        QVERIFY(rss - rssAfterFirst < 64);
}

void tst_Faults::garbageAndFlood_data()
{
    QTest::addColumn<int>("rateFactor");
    QTest::addColumn<int>("seconds");
    QTest::addRow("garbage between frames at the line rate") << 1 << 5;
    QTest::addRow("ten times the line rate") << 10 << envInt("FAULT_OVERLOAD_S", 60);
}

void tst_Faults::garbageAndFlood()
{
    QFETCH(int, rateFactor);
    QFETCH(int, seconds);
    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));
    // FAULT_LOG_BYTES=1: with the received-byte log on, whose pane must stay bounded too.
    if (envInt("FAULT_LOG_BYTES", 0))
        window->findChild<QAbstractButton *>(program.logBox)->click();
    connectTo(line.devicePath());
    const qint64 base = frames();

    // Groups of valid frames with random garbage between them; a fixed seed makes every run alike.
    QRandomGenerator random(20261211);
    constexpr int groupSize = 5;
    qint64 groups = 0;
    qint64 sentBytes = 0;
    const qint64 bytesPerTick = qint64(program.lineBytesPerSecond) * rateFactor / 100; // every 10 ms
    qint64 maxStallMs = 0;
    double rssEarly = 0;
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer tick;
    tick.start();
    while (clock.elapsed() < seconds * 1000) {
        const qint64 due = bytesPerTick * (clock.elapsed() / 10 + 1);
        QByteArray chunk;
        while (sentBytes + chunk.size() < due) {
            QByteArray garbage(int(random.bounded(1, 40)), Qt::Uninitialized);
            // Garbage of every value: sync and end bytes too.
            for (char &c : garbage)
                c = char(random.bounded(256));
            chunk += garbage;
            for (int i = 0; i < groupSize; ++i)
                chunk += program.validFrame(int(groups * groupSize + i));
            ++groups;
        }
        QVERIFY(line.write(chunk));
        sentBytes += chunk.size();
        // The window answers: the event loop turns between chunks without long stalls.
        tick.restart();
        QTest::qWait(10);
        maxStallMs = qMax(maxStallMs, tick.elapsed() - 10);
        if (rssEarly == 0 && clock.elapsed() > seconds * 250)
            rssEarly = ProcessUsage::residentMiB();
    }
    const qint64 valid = groups * groupSize;
    if (!program.frameNeedsFollower) {
        QTRY_COMPARE_WITH_TIMEOUT(frames() - base, valid, 20000);
    } else {
        // A record followed by garbage has no confirmed end and is dropped; every other one arrives.
        // Garbage may also look like a record now and then; those are counted apart.
        const qint64 mustArrive = groups * (groupSize - 1);
        QTRY_VERIFY_WITH_TIMEOUT(frames() - base >= mustArrive, 20000);
    }
    const double rss = ProcessUsage::residentMiB();
    qInfo("%d s at %dx the line rate: %lld bytes, %lld valid frames sent, %lld shown, longest stall %lld ms, "
          "resident %.1f MiB after a quarter, %.1f MiB at the end",
          seconds, rateFactor, sentBytes, valid, frames() - base, maxStallMs, rssEarly, rss);
    QVERIFY2(maxStallMs < 2000, qPrintable(QString::number(maxStallMs)));
    if (ProcessUsage::memoryIsMeasurable())
        QVERIFY(rss - rssEarly < 64);
}

QTEST_MAIN(tst_Faults)
#include "tst_faults.moc"

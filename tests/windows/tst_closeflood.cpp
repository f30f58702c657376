// SPDX-License-Identifier: GPL-3.0-or-later
// A window closed while a network port floods it at 100 MB/s: memory stays bounded the whole
// time, the close included, and the close is quick. The flood comes from another process, so
// that it goes on whatever this one does. Built once per program.
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

#include "log/loglimit.h"
#include "tests/support/processusage.h"
#include "tests/support/programundertest.h"
#include "tests/support/silentserver.h"
#include "tests/windows/programwindowfixture.h"

namespace {

const ProgramUnderTest &program = programUnderTest();

// Sends `block` over and over to the one client of 127.0.0.1:port, at about `mbPerS`.
const char *floodScript = R"(
import socket, sys, time
port, rate, path = int(sys.argv[1]), float(sys.argv[2]) * 1e6, sys.argv[3]
block = open(path, 'rb').read()
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(('127.0.0.1', port)); s.listen(1)
print('listening', flush=True)
c, _ = s.accept()
start = time.monotonic(); sent = 0
try:
    while True:
        c.sendall(block); sent += len(block)
        ahead = sent / rate - (time.monotonic() - start)
        if ahead > 0:
            time.sleep(ahead)
except OSError:
    pass
)";

} // namespace

class tst_CloseFlood : public QObject, private ProgramWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }
    void closeDuringAFlood();
};

void tst_CloseFlood::initTestCase()
{
    // As the program's start does.
    LogLimit::prepareProcess();
    if (!ProcessUsage::memoryIsMeasurable())
        QSKIP("resident memory says nothing under AddressSanitizer");
}

void tst_CloseFlood::closeDuringAFlood()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Valid frames back to back: every byte is decoded, plotted and counted.
    QByteArray block;
    for (int i = 0; block.size() < (1 << 20); ++i)
        block += program.validFrame(i);
    QFile blockFile(folder.filePath(QStringLiteral("block")));
    QVERIFY(blockFile.open(QIODevice::WriteOnly) && blockFile.write(block) == block.size());
    blockFile.close();

    const quint16 port = freeTcpPort();
    QProcess flood;
    flood.start(QStringLiteral("python3"),
                {QStringLiteral("-c"), QString::fromLatin1(floodScript), QString::number(port), QStringLiteral("100"),
                 blockFile.fileName()});
    QVERIFY(flood.waitForStarted());
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT(
            (said += flood.readAllStandardOutput()).contains("listening") || flood.state() != QProcess::Running, 20000);
    QVERIFY2(flood.state() == QProcess::Running, flood.readAllStandardError().constData());

    // Sampled from a thread of its own: the close holds the window's thread.
    std::atomic<bool> sampling{true};
    std::atomic<long> peakKiB{0};
    std::thread sampler([&] {
        while (sampling) {
            const long kib = long(ProcessUsage::residentMiB() * 1024);
            if (kib > peakKiB)
                peakKiB = kib;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    struct Stop
    {
        std::atomic<bool> &sampling;
        std::thread &sampler;
        ~Stop()
        {
            sampling = false;
            sampler.join();
        }
    } stop{sampling, sampler};

    connectTo(QStringLiteral("tcp://127.0.0.1:%1").arg(port));
    QTest::qWait(3000);
    const double beforeClose = peakKiB / 1024.0;
    QElapsedTimer closing;
    closing.start();
    window->close();
    closeWindow();
    const qint64 closeMs = closing.elapsed();
    QTest::qWait(200);
    const double peak = peakKiB / 1024.0;
    flood.kill();
    flood.waitForFinished();
    qInfo("peak resident %.1f MiB while flooded, %.1f MiB with the close; the close took %lld ms", beforeClose, peak,
          closeMs);
    QVERIFY2(peak <= 200, qPrintable(QString::number(peak)));
    QVERIFY2(closeMs <= 1000, qPrintable(QString::number(closeMs)));
}

QTEST_MAIN(tst_CloseFlood)
#include "tst_closeflood.moc"

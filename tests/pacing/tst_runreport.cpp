// SPDX-License-Identifier: GPL-3.0-or-later
// The measurement report of a live run: arrivals taken in the port's thread, latency counted only
// for chunks whose data was handed over before the picture, figures written to the named file.
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstdio>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "pacing/runreport.h"
#include "plot/replotthrottle.h"

// Stands in for a front object: it announces every chunk read in its own thread, with the time
// of its first read.
class ChunkSource : public QObject
{
    Q_OBJECT

signals:
    void chunkArrived(qint64 firstReadNs, int bytes);
};

class tst_RunReport : public QObject
{
    Q_OBJECT

private slots:
    void onlyWhenAsked();
    void countsAndLatency();
    void onlyARegularFileIsWritten_data();
    void onlyARegularFileIsWritten();

private:
    static QMap<QString, double> read(const QString &fileName);
};

QMap<QString, double> tst_RunReport::read(const QString &fileName)
{
    QMap<QString, double> values;
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2)
                values.insert(QString::fromLatin1(parts.at(0)), parts.at(1).toDouble());
        }
    }
    return values;
}

void tst_RunReport::onlyWhenAsked()
{
    qunsetenv("VIEWERS_RUN_REPORT");
    ReplotThrottle throttle(nullptr);
    QCOMPARE(RunReport::create(&throttle, &throttle), static_cast<RunReport *>(nullptr));
}

void tst_RunReport::countsAndLatency()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("report"));
    qputenv("VIEWERS_RUN_REPORT", fileName.toLocal8Bit());
    ReplotThrottle throttle(nullptr);
    RunReport *report = RunReport::create(&throttle, &throttle);
    qunsetenv("VIEWERS_RUN_REPORT");
    QVERIFY(report);

    QThread thread;
    ChunkSource source;
    source.moveToThread(&thread);
    report->watchArrivals(&source);
    thread.start();
    const auto arrive = [&](int bytes, qint64 readMsAgo = 0) {
        const qint64 at = RunReport::clockNs() - readMsAgo * 1000000;
        QMetaObject::invokeMethod(
                &source, [&source, at, bytes] { emit source.chunkArrived(at, bytes); }, Qt::QueuedConnection);
    };

    QSignalSpy shown(&throttle, &ReplotThrottle::shown);
    arrive(14);
    arrive(28);
    QTRY_COMPARE(read(fileName).value(QStringLiteral("chunks")), 2.0);
    report->setCounts(42, 3);
    report->handled();
    throttle.requestShow();
    QTRY_COMPARE(shown.count(), 1);

    // A chunk whose data has not reached the widgets is not on the screen yet.
    arrive(14);
    QTRY_COMPARE(read(fileName).value(QStringLiteral("chunks")), 3.0);
    throttle.requestShow();
    QTRY_COMPARE(shown.count(), 2);
    QTRY_COMPARE(read(fileName).value(QStringLiteral("pictures")), 2.0);
    QCOMPARE(read(fileName).value(QStringLiteral("latency_samples")), 2.0);

    report->setCounts(56, 4);
    report->handled();
    throttle.requestShow();
    QTRY_COMPARE(shown.count(), 3);
    QTRY_COMPARE(read(fileName).value(QStringLiteral("latency_samples")), 3.0);
    const QMap<QString, double> values = read(fileName);
    QCOMPARE(values.value(QStringLiteral("bytes")), 56.0);
    QCOMPARE(values.value(QStringLiteral("frames")), 4.0);
    QVERIFY(values.value(QStringLiteral("latency_ms_p99")) > 0);
    QVERIFY(values.value(QStringLiteral("latency_ms_max")) >= values.value(QStringLiteral("latency_ms_p50")));
    // Each wait above took well under the ten seconds below.
    QVERIFY(values.value(QStringLiteral("latency_ms_max")) < 10000);

    // The delay counts from the first read at the port, not from the later hand-over.
    arrive(14, 10000);
    QTRY_COMPARE(read(fileName).value(QStringLiteral("chunks")), 4.0);
    report->handled();
    throttle.requestShow();
    QTRY_COMPARE(shown.count(), 4);
    QTRY_COMPARE(read(fileName).value(QStringLiteral("latency_samples")), 4.0);
    QVERIFY2(read(fileName).value(QStringLiteral("latency_ms_max")) >= 10000,
             qPrintable(QString::number(read(fileName).value(QStringLiteral("latency_ms_max")))));

    thread.quit();
    thread.wait();
}

void tst_RunReport::onlyARegularFileIsWritten_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addRow("FIFO") << "fifo";
    QTest::addRow("link to a device") << "link";
    QTest::addRow("device node") << "device";
    QTest::addRow("folder") << "folder";
}

// As root a report named /dev/null would replace the system's node: a name that holds anything
// but a regular file is left alone, with one line on standard error however often the report is due.
void tst_RunReport::onlyARegularFileIsWritten()
{
    QFETCH(QString, kind);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString name = folder.filePath(QStringLiteral("report"));
    const QByteArray encoded = QFile::encodeName(name);
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(encoded.constData(), 0600), 0);
    } else if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), name));
    } else if (kind == QLatin1String("device")) {
        if (::geteuid() != 0)
            QSKIP("a device node of the test's own needs root");
        QCOMPARE(::mknod(encoded.constData(), S_IFCHR | 0600, makedev(1, 3)), 0);
    } else {
        QVERIFY(QDir().mkdir(name));
    }
    struct stat before;
    QCOMPARE(::lstat(encoded.constData(), &before), 0);

    QTemporaryFile captured;
    QVERIFY(captured.open());
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    QVERIFY(::dup2(captured.handle(), STDERR_FILENO) >= 0);
    qputenv("VIEWERS_RUN_REPORT", encoded);
    {
        ReplotThrottle throttle(nullptr);
        RunReport *report = RunReport::create(&throttle, &throttle);
        QVERIFY(report);
        // Two more reports are due meanwhile.
        QTest::qWait(2200);
    }
    qunsetenv("VIEWERS_RUN_REPORT");
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    captured.seek(0);
    const QString text = QString::fromLocal8Bit(captured.readAll());
    QCOMPARE(text.count(QStringLiteral("VIEWERS_RUN_REPORT: ")), 1);
    QVERIFY2(text.contains(name), qPrintable(text));

    struct stat after;
    QCOMPARE(::lstat(encoded.constData(), &after), 0);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(),
            1);
}

QTEST_MAIN(tst_RunReport)
#include "tst_runreport.moc"

// Time limits of graph files: points out of order are sorted once, not inserted one by one, and a
// file too large for the plot is refused by its size without being read.
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <qcustomplot.h>

#include <cstring>

#include "graph_plotter.h"
#include "graphfile.h"

namespace {

QByteArray record(qint32 slot, float key, float value)
{
    QByteArray r(12, 0);
    qToLittleEndian<qint32>(slot, r.data());
    quint32 bits;
    std::memcpy(&bits, &key, 4);
    qToLittleEndian<quint32>(bits, r.data() + 4);
    std::memcpy(&bits, &value, 4);
    qToLittleEndian<quint32>(bits, r.data() + 8);
    return r;
}

} // namespace

class tst_LimitsGraphFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void keysOutOfOrderLoadFast_data();
    void keysOutOfOrderLoadFast();
    void largeFilesAreJudgedFast_data();
    void largeFilesAreJudgedFast();

private:
    QScopedPointer<QTemporaryDir> dir;
    QScopedPointer<QCustomPlot> plot;
    QScopedPointer<graph_plotter> plotter;
};

void tst_LimitsGraphFiles::init()
{
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
    plot.reset(new QCustomPlot);
    plotter.reset(new graph_plotter);
    plotter->SetPlot(plot.data());
}

void tst_LimitsGraphFiles::cleanup()
{
    plotter.reset();
    plot.reset();
    dir.reset();
}

void tst_LimitsGraphFiles::keysOutOfOrderLoadFast_data()
{
    QTest::addColumn<int>("order");
    QTest::addRow("descending") << 0;
    QTest::addRow("shuffled") << 1;
    QTest::addRow("interleaved slots") << 2;
}

void tst_LimitsGraphFiles::keysOutOfOrderLoadFast()
{
    // 400,000 points out of order took seconds when each was inserted into the sorted graph.
    QFETCH(int, order);
    const int count = 400000;
    QVector<int> keysInFile(count);
    for (int n = 0; n < count; ++n)
        keysInFile[n] = count - 1 - n;
    if (order == 1) {
        QRandomGenerator gen(7);
        for (int n = count - 1; n > 0; --n)
            std::swap(keysInFile[n], keysInFile[int(gen.bounded(n + 1))]);
    }
    QByteArray bytes;
    bytes.reserve(count * 12);
    for (int n = 0; n < count; ++n) {
        const int slot = order == 2 ? n % 2 : 1;
        bytes += record(slot, float(keysInFile.at(n)) / 8, float(n));
    }
    QFile f(dir->filePath(QStringLiteral("unordered_graphs.bin")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    QElapsedTimer timer;
    timer.start();
    plotter->on_loadGraphsFromFile(f.fileName());
    const qint64 ms = timer.elapsed();
    qInfo("%d points out of order loaded in %lld ms", count, ms);
    QCOMPARE(plotter->Keys(0).size() + plotter->Keys(1).size(), count);
    // Quadratic insertion needs many seconds here, the sort well under one; the margin is for a
    // loaded machine and sanitizer builds.
    QVERIFY2(ms < 6000, qPrintable(QStringLiteral("load took %1 ms").arg(ms)));
}

void tst_LimitsGraphFiles::largeFilesAreJudgedFast_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<bool>("loads");
    QTest::addRow("the limit") << GraphFile::maxPoints * 12 << true;
    QTest::addRow("one record more") << (GraphFile::maxPoints + 1) * 12 << false;
    QTest::addRow("2 GiB") << (qint64(2) << 30) << false;
    QTest::addRow("1 TiB") << (qint64(1) << 40) << false;
}

void tst_LimitsGraphFiles::largeFilesAreJudgedFast()
{
    // Sparse files of zeros: every record is slot 0, key 0, value 0.
    QFETCH(qint64, bytes);
    QFETCH(bool, loads);
    QFile f(dir->filePath(QStringLiteral("large_graphs.bin")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    if (!f.resize(bytes))
        QSKIP("the file system here holds no file of this size");
    f.close();

    QSignalSpy log(plotter.data(), &graph_plotter::appendLog);
    QElapsedTimer timer;
    timer.start();
    plotter->on_loadGraphsFromFile(f.fileName());
    const qint64 ms = timer.elapsed();
    qInfo("%lld bytes handled in %lld ms", bytes, ms);
    QCOMPARE(log.count(), 1);
    QCOMPARE(plotter->Keys(0).size(), loads ? int(GraphFile::maxPoints) : 0);
    QVERIFY2(ms < 6000, qPrintable(QString::number(ms)));
}

QTEST_MAIN(tst_LimitsGraphFiles)
#include "tst_limits_graphfiles.moc"

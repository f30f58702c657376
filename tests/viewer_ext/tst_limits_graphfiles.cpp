// SPDX-License-Identifier: GPL-3.0-or-later
// Time limits of graph files: points out of order are sorted once, not inserted one by one, and a
// file too large for the plot is refused by its size without being read.
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "tests/viewer_ext/graphfilefixture.h"
#include "viewer_ext/graph_plotter.h"
#include "viewer_ext/graphfile.h"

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
    std::unique_ptr<GraphFileFixture> fixture;
    graph_plotter *plotter = nullptr;
};

void tst_LimitsGraphFiles::init()
{
    fixture.reset(new GraphFileFixture);
    QVERIFY(fixture->isValid());
    plotter = &fixture->plotter;
}

void tst_LimitsGraphFiles::cleanup()
{
    fixture.reset();
}

void tst_LimitsGraphFiles::keysOutOfOrderLoadFast_data()
{
    addKeyOrderRows();
}

void tst_LimitsGraphFiles::keysOutOfOrderLoadFast()
{
    // 400,000 points out of order took seconds when each was inserted into the sorted graph.
    QFETCH(int, order);
    const int count = 400000;
    QVector<int> keysInFile;
    const QString file = QStringLiteral("unordered_graphs.bin");
    QVERIFY(writeUnorderedGraphFile(file, order, count, &keysInFile));

    QElapsedTimer timer;
    timer.start();
    plotter->on_loadGraphsFromFile(file);
    const qint64 ms = timer.elapsed();
    qInfo("%d points out of order loaded in %lld ms", count, ms);
    QCOMPARE(plotter->keys(0).size() + plotter->keys(1).size(), count);
    // Quadratic insertion needs many seconds here, the sort well under one; the margin is for a
    // loaded machine and sanitizer builds.
    QVERIFY2(ms < 6000, qPrintable(QStringLiteral("load took %1 ms").arg(ms)));
}

void tst_LimitsGraphFiles::largeFilesAreJudgedFast_data()
{
    addFileSizeRows();
}

void tst_LimitsGraphFiles::largeFilesAreJudgedFast()
{
    // Sparse files of zeros: every record is slot 0, key 0, value 0.
    QFETCH(qint64, bytes);
    QFETCH(bool, loads);
    QFile f(QStringLiteral("large_graphs.bin"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    if (!f.resize(bytes))
        QSKIP("the file system here holds no file of this size");
    f.close();

    QSignalSpy log(plotter, &graph_plotter::appendLog);
    QElapsedTimer timer;
    timer.start();
    plotter->on_loadGraphsFromFile(f.fileName());
    const qint64 ms = timer.elapsed();
    qInfo("%lld bytes handled in %lld ms", bytes, ms);
    QCOMPARE(log.count(), 1);
    QCOMPARE(plotter->keys(0).size(), loads ? int(GraphFile::maxPoints) : 0);
    QVERIFY2(ms < 6000, qPrintable(QString::number(ms)));
}

QTEST_MAIN(tst_LimitsGraphFiles)
#include "tst_limits_graphfiles.moc"

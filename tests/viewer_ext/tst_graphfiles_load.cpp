// SPDX-License-Identifier: GPL-3.0-or-later
// Graph files loaded: damaged and foreign files, keys out of order, sizes past the limit, random bytes.
#include <QRandomGenerator>
#include <QtTest>

#include <qcustomplot.h>

#include <cmath>
#include <memory>

#include "graph_plotter.h"
#include "graphfile.h"
#include "graphfilefixture.h"

// Each test writes or names a graph file, has the plotter load it, and then compares three things:
// the keys in the store, the data in the plot's graphs, and the one line sent to the log. Qt Test
// calls init and cleanup around every data row, so each load starts from a new fixture. Several
// tests first add a point to a slot the file does not feed; whether that point survives tells a
// refused load from one that replaced the plot. Tests with odd values finish by drawing the plot
// and checking its axes.
class tst_GraphFilesLoad : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void badBinaryFiles_data();
    void badBinaryFiles();
    void loadEmptiesGraphsTheFileDoesNotFeed();
    void keysOutOfOrderLoad_data();
    void keysOutOfOrderLoad();
    void fileSizeLimit_data();
    void fileSizeLimit();
    void randomBytesLoadSafely();

private:
    void checkAxesDrawable();

    // Owns the plot and the plotter. The two raw pointers below only borrow from it and are valid
    // between init and cleanup.
    std::unique_ptr<GraphFileFixture> fixture;
    QCustomPlot *plot = nullptr;
    graph_plotter *plotter = nullptr;
};

void tst_GraphFilesLoad::init()
{
    fixture.reset(new GraphFileFixture);
    QVERIFY(fixture->isValid());
    plot = &fixture->plot;
    plotter = &fixture->plotter;
}

void tst_GraphFilesLoad::cleanup()
{
    // Destroys the plot and the plotter, so neither pointer may be used again until init has set
    // both.
    fixture.reset();
}

void tst_GraphFilesLoad::badBinaryFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("path");      // empty: the bytes are written to a file of the test's own
    QTest::addColumn<QList<int>>("counts"); // points per slot 0..2 after the load; slot 1 held one before
    QTest::addColumn<QString>("report");

    // The good records use slots 0 and 2, leaving slot 1 to show whether the old plot was kept.
    const QByteArray a = graphRecord(0, 1, 10);
    const QByteArray b = graphRecord(2, 2, 20);
    // badBinaryFiles looks for this ending to decide whether the time base must be unchanged, so
    // the wording has to match there.
    const QString kept = QStringLiteral("; the plot is kept");
    QTest::addRow("missing file") << QByteArray() << "no_such_graphs.bin" << QList<int>{0, 1, 0}
                                  << "nothing loaded (no such file)" + kept;
    QTest::addRow("a folder") << QByteArray() << "." << QList<int>{0, 1, 0}
                              << "nothing loaded (not a regular file)" + kept;
    // Reading this device to its end would never finish, so the load has to turn it down by its
    // file type.
    QTest::addRow("endless device") << QByteArray() << "/dev/zero" << QList<int>{0, 1, 0}
                                    << "nothing loaded (not a regular file)" + kept;
    QTest::addRow("0 bytes") << QByteArray() << QString() << QList<int>{0, 1, 0}
                             << "nothing loaded (the file is empty)" + kept;
    // One byte short of a 12-byte record. With no complete record to load, the old point in slot 1
    // stays.
    QTest::addRow("11 bytes") << a.left(11) << QString() << QList<int>{0, 1, 0}
                              << "0 points loaded, 1 records skipped (an incomplete record of 11 bytes at the end)"
                    + kept;
    // One good record is enough to replace the plot: slot 1 drops to 0 points although the tail is
    // skipped.
    QTest::addRow("13 bytes") << a + "x" << QString() << QList<int>{1, 0, 0}
                              << "1 points loaded, 1 records skipped (an incomplete record of 1 bytes at the end)";
    QTest::addRow("25 bytes") << a + b + "x" << QString() << QList<int>{1, 0, 1}
                              << "2 points loaded, 1 records skipped (an incomplete record of 1 bytes at the end)";
    QTest::addRow("slot -1 skipped") << a + graphRecord(-1, 3, 30) + b << QString() << QList<int>{1, 0, 1}
                                     << "2 points loaded, 1 records skipped (1 with a slot outside 0..19)";
    QTest::addRow("slot 20 skipped") << graphRecord(20, 3, 30) + a << QString() << QList<int>{1, 0, 0}
                                     << "1 points loaded, 1 records skipped (1 with a slot outside 0..19)";
    // The tail counts as one skipped record whatever its length: 27 bytes give one bad slot, one
    // good record and 3 bytes over, so 1 loaded and 2 skipped.
    QTest::addRow("slot 2^31-1 and a tail")
            << graphRecord(0x7FFFFFFF, 3, 30) + b + "xyz" << QString() << QList<int>{0, 0, 1}
            << "1 points loaded, 2 records skipped (1 with a slot outside 0..19, "
               "an incomplete record of 3 bytes at the end)";
    QTest::addRow("only bad slots") << graphRecord(20, 1, 1) + graphRecord(-5, 1, 1) << QString() << QList<int>{0, 1, 0}
                                    << "0 points loaded, 2 records skipped (2 with a slot outside 0..19)" + kept;
    // All four points enter the store, but only keys 1 and 2 are finite, so the graph is expected
    // to hold two.
    QTest::addRow("NaN and infinite kept") << graphRecord(0, 1, qQNaN()) + graphRecord(0, qInf(), 5)
                    + graphRecord(0, qQNaN(), 6) + graphRecord(0, 2, -qInf())
                                           << QString() << QList<int>{4, 0, 0} << "4 points loaded, 0 records skipped";
}

void tst_GraphFilesLoad::badBinaryFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, path);
    QFETCH(QList<int>, counts);
    QFETCH(QString, report);
    // Opening with WriteOnly truncates, so the shared file name carries nothing over from an
    // earlier row. The close flushes the bytes before the plotter opens the file by name.
    if (path.isEmpty()) {
        path = QStringLiteral("bad_graphs.bin");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
    }

    plotter->AddPointAtKey(1, 1, 1);
    const qint64 timeBase = plotter->TimeBase();
    // Set up after the point is added, so the count below covers only what the load logs.
    QSignalSpy log(plotter, &graph_plotter::appendLog);
    QVERIFY(log.isValid());
    plotter->on_loadGraphsFromFile(path);

    QCOMPARE(log.count(), 1);
    const QString line = log.at(0).at(0).toString();
    QCOMPARE(line,
             QStringLiteral("Graphs from %1: %2")
                     .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), report));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(plotter->Keys(i).size(), counts.at(i));
        // What the graph shows is what the store holds, for every slot the file fed or not.
        int finite = 0;
        // Points with a NaN or infinite key are counted in the store but not expected in the
        // graph. A NaN or infinite value does not exclude a point.
        for (double k : plotter->Keys(i))
            finite += std::isfinite(k) ? 1 : 0;
        QCOMPARE(plotter->Graph(i)->dataCount(), finite);
    }
    for (int i = 3; i < graph_plotter::graphCount; ++i)
        QCOMPARE(plotter->Keys(i).size(), 0);
    if (report.endsWith(QStringLiteral("the plot is kept")))
        QCOMPARE(plotter->TimeBase(), timeBase);
    plotter->SetVisibleGraph(2, true);
    plot->resize(600, 400);
    plot->replot();
    checkAxesDrawable(); // odd values must not upset the drawing
}

void tst_GraphFilesLoad::loadEmptiesGraphsTheFileDoesNotFeed()
{
    for (int i = 0; i < 5; ++i) {
        plotter->AddPointAtKey(0, i, 100 + i);
        plotter->AddPointAtKey(1, i, 200 + i);
        plotter->AddPointAtKey(7, i, 300 + i);
    }
    QFile f(QStringLiteral("slot0_graphs.bin"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Both keys are exact in binary, so they pass through the file's 32-bit floats unchanged and
    // can be compared with double literals.
    f.write(graphRecord(0, 0.5f, 42) + graphRecord(0, 0.75f, 43));
    f.close();

    plotter->on_loadGraphsFromFile(f.fileName());
    QCOMPARE(plotter->Keys(0), (QVector<double>{0.5, 0.75}));
    QCOMPARE(plotter->Graph(0)->dataCount(), 2);
    QCOMPARE(plotter->Graph(0)->data()->at(1)->value, 43.0);
    for (int i : {1, 7}) {
        QCOMPARE(plotter->Keys(i).size(), 0);
        QCOMPARE(plotter->Graph(i)->dataCount(), 0);
    }
}

// The rows must supply an int column named order, which keysOutOfOrderLoad fetches.
void tst_GraphFilesLoad::keysOutOfOrderLoad_data()
{
    addKeyOrderRows();
}

void tst_GraphFilesLoad::keysOutOfOrderLoad()
{
    QFETCH(int, order);
    const int count = 400000;
    QVector<int> keysInFile;
    const QString file = QStringLiteral("unordered_graphs.bin");
    QVERIFY(writeUnorderedGraphFile(file, order, count, &keysInFile));

    plotter->on_loadGraphsFromFile(file);

    int shown = 0;
    // The graph must be sorted by key, with equal keys allowed, while the store is not. The sizes
    // of both slots must add up to count, which shows that no point was lost or put in another
    // slot.
    for (int slot : {0, 1}) {
        const QSharedPointer<QCPGraphDataContainer> data = plotter->Graph(slot)->data();
        QCOMPARE(data->size(), plotter->Keys(slot).size());
        shown += data->size();
        for (int n = 1; n < data->size(); ++n)
            QVERIFY(data->at(n - 1)->key <= data->at(n)->key);
    }
    QCOMPARE(shown, count);
    // The store keeps the file's order: a save writes the points back as they came.
    const int slot = order == 2 ? 0 : 1;
    // Dividing a float by 8 changes only its exponent, so repeating the division here gives the
    // exact key that was stored.
    QCOMPARE(plotter->Keys(slot).first(), double(float(keysInFile.at(0)) / 8));
}

// The rows must supply a qint64 column named bytes and a bool column named loads.
void tst_GraphFilesLoad::fileSizeLimit_data()
{
    addFileSizeRows();
}

void tst_GraphFilesLoad::fileSizeLimit()
{
    // Sparse files of zeros: every record is slot 0, key 0, value 0.
    QFETCH(qint64, bytes);
    QFETCH(bool, loads);
    QFile f(QStringLiteral("large_graphs.bin"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Growing the file by resize avoids writing its contents. Where that fails the row is skipped,
    // since it says nothing about the loader.
    if (!f.resize(bytes))
        QSKIP("the file system here holds no file of this size");
    f.close();

    plotter->AddPointAtKey(3, 1, 1);
    QSignalSpy log(plotter, &graph_plotter::appendLog);
    plotter->on_loadGraphsFromFile(f.fileName());
    QCOMPARE(log.count(), 1);
    const QString line = log.at(0).at(0).toString();
    // A row that loads must be exactly 12,000,000 bytes: 1,000,000 records of 12 bytes, with no
    // tail to be counted as skipped. The literal in the message has to follow GraphFile::maxPoints
    // if that changes.
    if (loads) {
        QCOMPARE(plotter->Keys(0).size(), int(GraphFile::maxPoints));
        QCOMPARE(plotter->Keys(3).size(), 0);
        QVERIFY2(line.endsWith(QStringLiteral(": 1000000 points loaded, 0 records skipped")), qPrintable(line));
    } else {
        QCOMPARE(plotter->Keys(0).size(), 0);
        QCOMPARE(plotter->Keys(3).size(), 1); // the plot before the load is kept
        QVERIFY2(line.endsWith(
                         QStringLiteral(" records, more than the 1000000 points the plot holds); the plot is kept")),
                 qPrintable(line));
        // Whole records are counted, so the division drops any remainder: 12,000,012 bytes would
        // be reported as 1000001 records.
        QVERIFY2(line.contains(QString::number(bytes / 12)), qPrintable(line));
    }
}

void tst_GraphFilesLoad::randomBytesLoadSafely()
{
    // This makes 873,813 whole records, below the point limit, and a tail of 11 bytes. The fill
    // works in 4-byte words and leaves the last 3 bytes unset, but they lie in that tail and never
    // form a record.
    QByteArray bytes(10 * 1024 * 1024 + 7, Qt::Uninitialized);
    // The fixed seed gives the same records on every run, so a failure can be repeated.
    QRandomGenerator gen(12345);
    gen.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    // Make a share of the records land in valid slots, with any key and value.
    int valid = 0;
    // Every 97th record gets a slot from 0 to 19 in turn, 9009 records in all. Its key and value
    // stay random bits, which may be NaN or infinite.
    for (int off = 0; off + 12 <= bytes.size(); off += 12 * 97) {
        qToLittleEndian<qint32>(valid % 20, bytes.data() + off);
        ++valid;
    }
    QFile f(QStringLiteral("random_graphs.bin"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    plotter->on_loadGraphsFromFile(f.fileName());
    int loaded = 0;
    for (int i = 0; i < graph_plotter::graphCount; ++i)
        loaded += plotter->Keys(i).size();
    QVERIFY(loaded >= valid);
    // About 865,000 records keep a random slot word, each valid with chance 20 in 2^32, so roughly
    // 0.004 extra points are expected and 10 is ample room.
    QVERIFY(loaded < valid + 10); // a random slot word is in 0..19 only by rare chance
    for (int i = 0; i < graph_plotter::graphCount; ++i) {
        int finite = 0;
        for (double k : plotter->Keys(i))
            finite += std::isfinite(k) ? 1 : 0;
        QCOMPARE(plotter->Graph(i)->dataCount(), finite);
        plotter->SetVisibleGraph(i, true);
    }
    plot->resize(600, 400);
    plot->replot();
    checkAxesDrawable();
}

// Every axis keeps a finite range a picture can be drawn with, whatever values the file held.
void tst_GraphFilesLoad::checkAxesDrawable()
{
    const QCPRange time = plotter->TimeAxis()->range();
    // validRange also rejects a range of zero width or one too wide for the plot's arithmetic, not
    // just bounds that are not finite.
    QVERIFY2(QCPRange::validRange(time), qPrintable(QStringLiteral("%1..%2").arg(time.lower).arg(time.upper)));
    for (int i = 0; i < graph_plotter::graphCount; ++i) {
        const QCPRange value = plotter->ValueAxis(i)->range();
        QVERIFY2(QCPRange::validRange(value),
                 qPrintable(QStringLiteral("slot %1: %2..%3").arg(i).arg(value.lower).arg(value.upper)));
    }
    // Renders once more into a separate pixmap, so the drawing code runs even if the widget is
    // never shown.
    const QImage picture = plot->toPixmap(600, 400).toImage();
    QCOMPARE(picture.size(), QSize(600, 400));
}

// The plot is a widget and needs the QApplication this macro creates. The moc include below is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_GraphFilesLoad)
#include "tst_graphfiles_load.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// Graph files written: the byte layout of a save, the round trip, failed saves, and the plot's context
// menu; and loaded: damaged and foreign files, keys out of order, sizes past the limit, random bytes.
#include <QMenu>
#include <QRandomGenerator>
#include <QTextEdit>
#include <QtTest>

#include <qcustomplot.h>

#include <clocale>
#include <cmath>
#include <memory>

#include "tests/support/filesizelimit.h"
#include "tests/support/smalldisk.h"
#include "tests/viewer_ext/graphfilefixture.h"
#include "viewer_ext/graph_plotter.h"
#include "viewer_ext/graphfile.h"
#include "viewer_ext/mainwindow.h"

namespace {

// Saves a plotter's points as a text table and a file of 12-byte binary records, loads such files
// back, and compares bytes, folder contents, log lines, store and drawn graphs. Each test gets a
// new GraphFileFixture with its own temporary folder, plot and plotter. Saves run through the
// plotter, through MainWindow, or directly through GraphFile::write when the time in the file name
// must be fixed. The plotter does not make the folder "!!log", so tests that save through it make
// it first. After a load, the store is expected to hold the accepted records in file order, and
// each graph the points with finite keys.
QString emptyCells(int n)
{
    return QStringLiteral(" ; ;").repeated(n);
}

} // namespace

class tst_GraphFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void workedExampleByteForByte();
    void emptyStoreWritesTwoLines();
    void saveWithoutFolderWritesNothing();
    void decimalPointWhateverTheLocale();
    void roundTrip();
    void secondSaveInTheSameSecond();
    void failedSaveLeavesNoFile_data();
    void failedSaveLeavesNoFile();
    void fullDiskLeavesNoGraphFile();
    void contextMenuSavesAndReportsFiles();
    void contextMenuReportsAFailedSave();
    void loadShowsTheCurvesAgain();
    void badBinaryFiles_data();
    void badBinaryFiles();
    void loadEmptiesGraphsTheFileDoesNotFeed();
    void keysOutOfOrderLoad_data();
    void keysOutOfOrderLoad();
    void fileSizeLimit_data();
    void fileSizeLimit();
    void randomBytesLoadSafely();
private:
    void fillWorkedExample();
    // Called after loads of odd values. A failed check inside returns from this helper only, so it
    // stands last in the tests that use it.
    void checkAxesDrawable();

    // Owns the folder, plot and plotter that the three pointers below point into; they are valid
    // only from init() to cleanup().
    std::unique_ptr<GraphFileFixture> fixture;
    QTemporaryDir *dir = nullptr;
    QCustomPlot *plot = nullptr;
    graph_plotter *plotter = nullptr;
};

void tst_GraphFiles::init()
{
    fixture.reset(new GraphFileFixture);
    QVERIFY(fixture->isValid());
    dir = &fixture->dir;
    plot = &fixture->plot;
    plotter = &fixture->plotter;
}

void tst_GraphFiles::cleanup()
{
    fixture.reset();
    // decimalPointWhateverTheLocale() changes the default locale. Resetting it here also covers a
    // test that ended early.
    QLocale::setDefault(QLocale::c());
}

// Two points in slot 0 and three in slot 1, two of them with the same key. The columns differ in
// length, so the third table row has an empty cell pair for slot 0.
void tst_GraphFiles::fillWorkedExample()
{
    plotter->AddPointAtKey(0, 1.5, 120);
    plotter->AddPointAtKey(0, 2.25, 121.5);
    plotter->AddPointAtKey(1, 1.5, 300);
    plotter->AddPointAtKey(1, 1.5, 310);
    plotter->AddPointAtKey(1, 2.25, 305);
}

void tst_GraphFiles::workedExampleByteForByte()
{
    QVERIFY(QDir().mkdir(QStringLiteral("!!log")));
    fillWorkedExample();
    const QDateTime before = QDateTime::currentDateTime();
    // The title holds Cyrillic letters and the column separator; it must come out as it is, in
    // UTF-8 and without quoting.
    plotter->on_saveGraphsToFile(QStringLiteral("Заголовок; test"));
    QVERIFY(plotter->lastSaveOk());

    const QStringList files = plotter->lastSaveFiles();
    QCOMPARE(files.size(), 2);
    const QRegularExpression name(
            QStringLiteral("^!!log/(\\d{4}_\\d\\d_\\d\\d \\d\\d_\\d\\d_\\d\\d)_graphs\\.(txt|bin)$"));
    const QRegularExpressionMatch txtName = name.match(files.at(0));
    const QRegularExpressionMatch binName = name.match(files.at(1));
    QVERIFY2(txtName.hasMatch() && binName.hasMatch(), qPrintable(files.join(' ')));
    QCOMPARE(txtName.captured(2), QStringLiteral("txt"));
    QCOMPARE(binName.captured(2), QStringLiteral("bin"));
    // Both files of a save carry the same time stamp, which is how the pair is recognised.
    QCOMPARE(txtName.captured(1), binName.captured(1));
    const QDateTime stamp = QDateTime::fromString(txtName.captured(1), QStringLiteral("yyyy_MM_dd HH_mm_ss"));
    QVERIFY(qAbs(stamp.secsTo(before)) <= 2);
    QCOMPARE(QDir(QStringLiteral("!!log")).entryList(QDir::Files).size(), 2);

    // Title, column names, then one row per point index: row n holds the nth point of each slot,
    // whatever its key. That is why 2.25 of slot 0 stands beside the second 1.5 of slot 1. A slot
    // with no nth point gets blank cells.
    const QString expected = QStringLiteral("Заголовок; test\n") + QStringLiteral("time; value;").repeated(20)
            + QStringLiteral("\n1.500000;120.000000;1.500000;300.000000;") + emptyCells(18)
            + QStringLiteral("\n2.250000;121.500000;1.500000;310.000000;") + emptyCells(18) + QStringLiteral("\n")
            + emptyCells(1) + QStringLiteral("2.250000;305.000000;") + emptyCells(18) + QStringLiteral("\n");
    QCOMPARE(QString::fromUtf8(readWholeFile(files.at(0))), expected);

    const QByteArray bin = readWholeFile(files.at(1));
    // Five points of 12 bytes each; there is no file header.
    QCOMPARE(bin.size(), 60);
    // The first two records are spelled out as bytes, so the layout is checked without the
    // graphRecord() helper. Records follow the rows of the table: first point of slot 0, first of
    // slot 1, second of slot 0 and so on.
    QCOMPARE(bin.left(24).toHex(' '),
             QByteArray("00 00 00 00 00 00 c0 3f 00 00 f0 42 01 00 00 00 00 00 c0 3f 00 00 96 43"));
    QCOMPARE(bin.mid(24), graphRecord(0, 2.25f, 121.5f) + graphRecord(1, 1.5f, 310) + graphRecord(1, 2.25f, 305));
}

void tst_GraphFiles::emptyStoreWritesTwoLines()
{
    QVERIFY(QDir().mkdir(QStringLiteral("!!log")));
    plotter->AddPointAtKey(5, 1, 1);
    plotter->ResetGraphs(); // a save right after a reset is the same as an empty store
    plotter->on_saveGraphsToFile(QString());
    QVERIFY(plotter->lastSaveOk());
    // Even with no points the text file has its title line, empty here, and the column names; the
    // binary file has 0 bytes.
    QCOMPARE(readWholeFile(plotter->lastSaveFiles().at(0)), "\n" + QByteArray("time; value;").repeated(20) + "\n");
    QCOMPARE(readWholeFile(plotter->lastSaveFiles().at(1)), QByteArray());
}

void tst_GraphFiles::saveWithoutFolderWritesNothing()
{
    fillWorkedExample();
    plotter->on_saveGraphsToFile(QStringLiteral("h"));
    QVERIFY(!plotter->lastSaveOk());
    QVERIFY(!QFileInfo::exists(QStringLiteral("!!log")));
    // The names that were tried are still reported after a failed save, so the test can check that
    // the file is not there.
    QVERIFY(!QFileInfo::exists(plotter->lastSaveFiles().at(0)));
}

void tst_GraphFiles::decimalPointWhateverTheLocale()
{
    QVERIFY(QDir().mkdir(QStringLiteral("!!log")));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // setlocale() returns a pointer that later calls may overwrite, so the name is copied before
    // the locale is changed.
    const QByteArray previous = setlocale(LC_ALL, nullptr);
    // If the system lacks this locale the call changes nothing, and the test then covers the Qt
    // default locale only.
    setlocale(LC_ALL, "de_DE.UTF-8"); // where the system has it
    plotter->AddPointAtKey(0, 1234.5, -0.25);
    plotter->on_saveGraphsToFile(QStringLiteral("h"));
    setlocale(LC_ALL, previous.constData());
    const QList<QByteArray> lines = readWholeFile(plotter->lastSaveFiles().at(0)).split('\n');
    QCOMPARE(lines.at(2), "1234.500000;-0.250000;" + QByteArray(" ; ;").repeated(19));
}

void tst_GraphFiles::roundTrip()
{
    QVERIFY(QDir().mkdir(QStringLiteral("!!log")));
    // A third has no exact binary form, so the file's 32-bit floats change it. A loaded key
    // therefore equals double(float(key)), not the key that was added.
    const double third = 1.0 / 3.0;
    plotter->AddPointAtKey(0, third, 100.1);
    plotter->AddPointAtKey(0, 2 * third, -5);
    plotter->AddPointAtKey(19, 7, 7);
    for (int i = 0; i < 4; ++i)
        plotter->AddPointAtKey(1, 1.5, 300 + i); // one key, several points
    plotter->on_saveGraphsToFile(QStringLiteral("h"));
    QVERIFY(plotter->lastSaveOk());

    // The expected points are copied before the load, because the load replaces the store they
    // come from.
    QVector<double> keys[graph_plotter::graphCount];
    QVector<double> values[graph_plotter::graphCount];
    for (int i = 0; i < graph_plotter::graphCount; ++i) {
        for (double k : plotter->keys(i))
            keys[i] << double(float(k));
        for (double v : plotter->values(i))
            values[i] << double(float(v));
    }

    plotter->AddPointAtKey(4, 1, 1); // discarded by the load
    plotter->on_loadGraphsFromFile(plotter->lastSaveFiles().at(1));
    for (int i = 0; i < graph_plotter::graphCount; ++i) {
        QCOMPARE(plotter->keys(i), keys[i]);
        QCOMPARE(plotter->values(i), values[i]);
    }
    QCOMPARE(plotter->graph(1)->dataCount(), 4);
    QCOMPARE(plotter->timeAxis()->range(), QCPRange(0, 20));
}

void tst_GraphFiles::secondSaveInTheSameSecond()
{
    QVERIFY(QDir().mkdir(QStringLiteral("!!log")));
    fillWorkedExample();
    const GraphStore &store = plotter->store();
    const QString txtPattern = QStringLiteral("!!log/%1_graphs.txt");
    const QString binPattern = QStringLiteral("!!log/%1_graphs.bin");
    // A fixed time makes all three saves ask for the same name, which the real clock would do only
    // by luck.
    const QDateTime when(QDate(2024, 6, 15), QTime(14, 3, 7));

    const GraphFile::Saved first = GraphFile::write(store, QStringLiteral("first"), txtPattern, binPattern, when);
    QVERIFY(first.ok);
    QCOMPARE(first.txtName, QStringLiteral("!!log/2024_06_15 14_03_07_graphs.txt"));
    const QByteArray firstTxt = readWholeFile(first.txtName);
    const QByteArray firstBin = readWholeFile(first.binName);

    QStringList names{first.txtName, first.binName};
    for (int n = 2; n <= 3; ++n) {
        const GraphFile::Saved again = GraphFile::write(store, QStringLiteral("again"), txtPattern, binPattern, when);
        QVERIFY(again.ok);
        // A taken name gets a number after the time stamp, starting at 2, and both files of the
        // pair get the same one.
        QCOMPARE(again.txtName, QStringLiteral("!!log/2024_06_15 14_03_07_%1_graphs.txt").arg(n));
        QCOMPARE(again.binName, QStringLiteral("!!log/2024_06_15 14_03_07_%1_graphs.bin").arg(n));
        QVERIFY(readWholeFile(again.txtName).startsWith("again\n"));
        names << again.txtName << again.binName;
    }
    // The later saves must leave the first pair as it was, byte for byte.
    QCOMPARE(readWholeFile(first.txtName), firstTxt);
    QCOMPARE(readWholeFile(first.binName), firstBin);
    QVERIFY(firstTxt.startsWith("first\n"));
    QStringList onDisk = QDir(QStringLiteral("!!log")).entryList(QDir::Files);
    for (QString &name : onDisk)
        name.prepend(QStringLiteral("!!log/"));
    // entryList() already sorts by name and the common prefix keeps that order, so only the
    // collected names need sorting.
    names.sort();
    QCOMPARE(onDisk, names);

    // The same through the plotter, with the clock's own second.
    plotter->on_saveGraphsToFile(QStringLiteral("a"));
    const QStringList a = plotter->lastSaveFiles();
    plotter->on_saveGraphsToFile(QStringLiteral("b"));
    const QStringList b = plotter->lastSaveFiles();
    QVERIFY(plotter->lastSaveOk());
    // The two saves may fall in one second or in two; the names must differ either way.
    QVERIFY(a.at(0) != b.at(0) && a.at(1) != b.at(1));
    QVERIFY(readWholeFile(a.at(0)).startsWith("a\n"));
    QVERIFY(readWholeFile(b.at(0)).startsWith("b\n"));
}

void tst_GraphFiles::failedSaveLeavesNoFile_data()
{
    QTest::addColumn<QString>("txtPattern");
    QTest::addColumn<QString>("binPattern");
    QTest::addColumn<int>("sizeLimit");   // 0: none
    QTest::addColumn<QString>("failing"); // the file the report names
    QTest::addColumn<QString>("reason");

    const QString txt = QStringLiteral("!!log/%1_graphs.txt");
    const QString bin = QStringLiteral("!!log/%1_graphs.bin");
    QTest::addRow("no folder for the text file")
            << "nolog/%1_graphs.txt" << bin << 0 << "nolog/2024_06_15 14_03_07_graphs.txt"
            << "No such file or directory";
    QTest::addRow("binary file cannot be created")
            << txt << "nolog/%1_graphs.bin" << 0 << "nolog/2024_06_15 14_03_07_graphs.bin"
            << "No such file or directory";
    // 2000 rows with 18 blank cell pairs of 4 characters make at least 144000 bytes, so a limit of
    // 20000 is hit part way through the text file.
    QTest::addRow("disk full in the middle") << txt << bin << 20000 << "!!log/2024_06_15 14_03_07_graphs.txt"
                                             << "File too large";
}

void tst_GraphFiles::failedSaveLeavesNoFile()
{
    QFETCH(QString, txtPattern);
    QFETCH(QString, binPattern);
    QFETCH(int, sizeLimit);
    QFETCH(QString, failing);
    QFETCH(QString, reason);

    QVERIFY(QDir().mkdir(QStringLiteral("!!log")));
    // A file from before the failed save, to show that the clean-up removes only what this save
    // wrote.
    QFile earlier(QStringLiteral("!!log/earlier_graphs.txt"));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("kept\n");
    earlier.close();
    for (int n = 0; n < 2000; ++n) {
        plotter->AddPointAtKey(0, n * 0.01, n);
        plotter->AddPointAtKey(5, n * 0.01, -n);
    }

    GraphFile::Saved saved;
    {
        // The limit object lives only in this block, around the write, so it is gone before the
        // checks below start.
        std::unique_ptr<FileSizeLimit> limit;
        if (sizeLimit) {
            limit.reset(new FileSizeLimit(rlim_t(sizeLimit)));
            QVERIFY(limit->isActive());
        }
        saved = GraphFile::write(plotter->store(), QStringLiteral("h"), txtPattern, binPattern,
                                 QDateTime(QDate(2024, 6, 15), QTime(14, 3, 7)));
    }
    QVERIFY(!saved.ok);
    // The report names the file that failed by its full path in the system's own notation,
    // followed by the system's reason.
    QCOMPARE(saved.report,
             QStringLiteral("Ошибка: графики не сохранены: %1: %2")
                     .arg(QDir::toNativeSeparators(QDir::current().absoluteFilePath(failing)), reason));
    // Hidden files are listed too, so that a leftover temporary file would be noticed.
    QCOMPARE(QDir(QStringLiteral("!!log")).entryList(QDir::Files | QDir::Hidden), QStringList{"earlier_graphs.txt"});
    QCOMPARE(readWholeFile(earlier.fileName()), QByteArray("kept\n"));
    QVERIFY(!QFileInfo::exists(QStringLiteral("nolog")));
}

// Through the plotter on a disk about to be full (a real full file system as root): the pair is
// written, put on the disk and refused there or before; neither file is left and the report gives
// the system's reason.
void tst_GraphFiles::fullDiskLeavesNoGraphFile()
{
    SmallDisk disk(4096);
    QVERIFY2(disk.isValid(), qPrintable(disk.error()));
    // The plotter writes to a relative folder name, so the current folder must be on the small
    // disk for the save to land there.
    QVERIFY(QDir::setCurrent(disk.path()));
    QVERIFY(QDir().mkdir(QStringLiteral("!!log")));
    for (int n = 0; n < 2000; ++n)
        plotter->AddPointAtKey(3, n * 0.01, n);
    QSignalSpy log(plotter, &graph_plotter::appendLog);
    plotter->on_saveGraphsToFile(QStringLiteral("h"));
    QVERIFY(!plotter->lastSaveOk());
    QCOMPARE(QDir(QStringLiteral("!!log")).entryList(QDir::Files | QDir::Hidden), QStringList());
    // One failed save gives one log line, not one for each of the two files.
    QCOMPARE(log.count(), 1);
    const QString report = log.at(0).at(0).toString();
    QVERIFY2(report.startsWith(QStringLiteral("Ошибка: графики не сохранены: "))
                     && report.endsWith(QStringLiteral(": ") + disk.reason()),
             qPrintable(report));
    // Leaves the small disk before its object is destroyed at the end of the function.
    QDir::setCurrent(dir->path());
}

void tst_GraphFiles::contextMenuSavesAndReportsFiles()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.graphPlotter()->AddPointAtKey(0, 1, 100);
    auto *plotWidget = window.findChild<QCustomPlot *>(QStringLiteral("widget_plot"));

    QStringList entries;
    // Set up before the signal is sent: the entries are compared right after the emit, so this
    // must run inside it, from the open menu's own event loop.
    QTimer::singleShot(100, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // With no menu open the list stays empty, and the comparison below fails.
        if (!menu)
            return;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            entries << a->text();
            if (a->text() == QStringLiteral("Сохранить графики"))
                a->trigger();
        }
        // Closing the menu is what lets the emit below return.
        menu->close();
    });
    emit plotWidget->customContextMenuRequested(QPoint(50, 50));
    // The plot's controls and the CSV export come first, the graph files last.
    QCOMPARE(entries,
             (QStringList{"Пауза", "Вписать по данным", "Следить за данными", "Исходный вид", "Очистить график",
                          "Сохранить изображение…", "Экспорт CSV…", "Сохранить графики",
                          "Загрузить графики из файла..."}));

    // The test made no folder: a save through the window creates "!!log" itself, unlike one
    // through the plotter alone.
    const QStringList saved = QDir(QStringLiteral("!!log")).entryList(QDir::Files, QDir::Name);
    QCOMPARE(saved.size(), 2);
    const QString log = window.findChild<QTextEdit *>(QStringLiteral("textEdit_log"))->toPlainText();
    QVERIFY2(log.contains(QStringLiteral("Графики сохранены: ")), qPrintable(log));
    for (const QString &file : saved)
        QVERIFY2(log.contains(file), qPrintable(log));
}

void tst_GraphFiles::contextMenuReportsAFailedSave()
{
    MainWindow window;
    // A file where the folder should be: nothing can be written there.
    QFile blocker(QStringLiteral("!!log"));
    // The file is made after the window, and SaveGraphs() then finds the name taken by something
    // that is not a folder.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    window.SaveGraphs();
    const QString log = window.findChild<QTextEdit *>(QStringLiteral("textEdit_log"))->toPlainText();
    QVERIFY2(log.contains(QStringLiteral("Ошибка: графики не сохранены: ")
                          + QDir::toNativeSeparators(QDir::current().absoluteFilePath(QStringLiteral("!!log/")))),
             qPrintable(log));
    QVERIFY(!log.contains(QStringLiteral("Графики сохранены")));
}

void tst_GraphFiles::loadShowsTheCurvesAgain()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    graph_plotter *p = window.graphPlotter();
    for (int i = 0; i < 50; ++i)
        p->AddPointAtKey(0, i * 0.2, 100 + i);
    window.SaveGraphs();
    const QString bin = p->lastSaveFiles().at(1);
    // Empties the store and adds one foreign point, so that the 50 points found afterwards can
    // only come from the file.
    p->ResetGraphs();
    p->AddPointAtKey(0, 0, 0);

    auto *plotWidget = window.findChild<QCustomPlot *>(QStringLiteral("widget_plot"));
    QSignalSpy replots(plotWidget, &QCustomPlot::afterReplot);
    window.LoadGraphs(bin);
    // Checked without returning to the event loop: LoadGraphs() must redraw before it returns.
    QVERIFY(replots.count() >= 1);
    QCOMPARE(p->keys(0).size(), 50);
    QCOMPARE(p->graph(0)->dataCount(), 50);
    // The values run from 100 to 100 + 49.
    QCOMPARE(p->values(0).last(), 149.0);

    // A load that fails says so once and leaves the curves on screen.
    auto *pane = window.findChild<QTextEdit *>(QStringLiteral("textEdit_log"));
    window.LoadGraphs(QStringLiteral("!!log/gone_graphs.bin"));
    const QString failed = QStringLiteral("nothing loaded (no such file); the plot is kept");
    QTRY_VERIFY2(pane->toPlainText().contains(failed), qPrintable(pane->toPlainText()));
    QCOMPARE(pane->toPlainText().count(failed), 1);
    QCOMPARE(p->graph(0)->dataCount(), 50);
}

void tst_GraphFiles::badBinaryFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("path");      // empty: the bytes are written to a file of the test's own
    // Slot 1 starts with one point that none of the files holds. A count of 1 there means the plot
    // was kept, a 0 means the load replaced everything.
    QTest::addColumn<QList<int>>("counts"); // points per slot 0..2 after the load; slot 1 held one before
    QTest::addColumn<QString>("report");

    const QByteArray a = graphRecord(0, 1, 10);
    const QByteArray b = graphRecord(2, 2, 20);
    const QString kept = QStringLiteral("; the plot is kept");
    QTest::addRow("missing file") << QByteArray() << "no_such_graphs.bin" << QList<int>{0, 1, 0}
                                  << "nothing loaded (no such file)" + kept;
    QTest::addRow("a folder") << QByteArray() << "." << QList<int>{0, 1, 0}
                              << "nothing loaded (not a regular file)" + kept;
    // Reading this device would never end, so it has to be refused by its kind and not by its
    // length.
    QTest::addRow("endless device") << QByteArray() << "/dev/zero" << QList<int>{0, 1, 0}
                                    << "nothing loaded (not a regular file)" + kept;
    QTest::addRow("0 bytes") << QByteArray() << QString() << QList<int>{0, 1, 0}
                             << "nothing loaded (the file is empty)" + kept;
    // One byte short of a record: nothing can be loaded, so this counts as a failed load and the
    // plot stays.
    QTest::addRow("11 bytes") << a.left(11) << QString() << QList<int>{0, 1, 0}
                              << "0 points loaded, 1 records skipped (an incomplete record of 11 bytes at the end)"
                    + kept;
    QTest::addRow("13 bytes") << a + "x" << QString() << QList<int>{1, 0, 0}
                              << "1 points loaded, 1 records skipped (an incomplete record of 1 bytes at the end)";
    QTest::addRow("25 bytes") << a + b + "x" << QString() << QList<int>{1, 0, 1}
                              << "2 points loaded, 1 records skipped (an incomplete record of 1 bytes at the end)";
    QTest::addRow("slot -1 skipped") << a + graphRecord(-1, 3, 30) + b << QString() << QList<int>{1, 0, 1}
                                     << "2 points loaded, 1 records skipped (1 with a slot outside 0..19)";
    QTest::addRow("slot 20 skipped") << graphRecord(20, 3, 30) + a << QString() << QList<int>{1, 0, 0}
                                     << "1 points loaded, 1 records skipped (1 with a slot outside 0..19)";
    // 12 + 12 + 3 bytes: the slot out of range and the 3-byte tail are counted as two skipped
    // records, and the good one between them is still loaded.
    QTest::addRow("slot 2^31-1 and a tail")
            << graphRecord(0x7FFFFFFF, 3, 30) + b + "xyz" << QString() << QList<int>{0, 0, 1}
            << "1 points loaded, 2 records skipped (1 with a slot outside 0..19, "
               "an incomplete record of 3 bytes at the end)";
    // Whole records but no usable slot: with 0 points to show, the old plot is kept as for an
    // unreadable file.
    QTest::addRow("only bad slots") << graphRecord(20, 1, 1) + graphRecord(-5, 1, 1) << QString() << QList<int>{0, 1, 0}
                                    << "0 points loaded, 2 records skipped (2 with a slot outside 0..19)" + kept;
    // All four points are stored, but only those with keys 1 and 2 are drawn. A value that is not
    // finite does not keep a point out of the graph; a key that is not finite does.
    QTest::addRow("NaN and infinite kept") << graphRecord(0, 1, qQNaN()) + graphRecord(0, qInf(), 5)
                    + graphRecord(0, qQNaN(), 6) + graphRecord(0, 2, -qInf())
                                           << QString() << QList<int>{4, 0, 0} << "4 points loaded, 0 records skipped";
}

void tst_GraphFiles::badBinaryFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, path);
    QFETCH(QList<int>, counts);
    QFETCH(QString, report);
    if (path.isEmpty()) {
        path = QStringLiteral("bad_graphs.bin");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
    }

    plotter->AddPointAtKey(1, 1, 1);
    // Kept for the rows where nothing is loaded: they must leave the time base as it was, not only
    // the points.
    const qint64 timeBase = plotter->timeBase();
    QSignalSpy log(plotter, &graph_plotter::appendLog);
    QVERIFY(log.isValid());
    plotter->on_loadGraphsFromFile(path);

    // Every load, good or bad, writes one line to the log.
    QCOMPARE(log.count(), 1);
    const QString line = log.at(0).at(0).toString();
    QCOMPARE(line,
             QStringLiteral("Graphs from %1: %2")
                     .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), report));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(plotter->keys(i).size(), counts.at(i));
        // What the graph shows is what the store holds, for every slot the file fed or not.
        int finite = 0;
        for (double k : plotter->keys(i))
            finite += std::isfinite(k) ? 1 : 0;
        QCOMPARE(plotter->graph(i)->dataCount(), finite);
    }
    for (int i = 3; i < graph_plotter::graphCount; ++i)
        QCOMPARE(plotter->keys(i).size(), 0);
    if (report.endsWith(QStringLiteral("the plot is kept")))
        QCOMPARE(plotter->timeBase(), timeBase);
    // Slot 2 is hidden by default; it is shown so that its loaded points take part in the drawing.
    plotter->SetVisibleGraph(2, true);
    plot->resize(600, 400);
    plot->replot();
    checkAxesDrawable(); // odd values must not upset the drawing
}

void tst_GraphFiles::loadEmptiesGraphsTheFileDoesNotFeed()
{
    for (int i = 0; i < 5; ++i) {
        plotter->AddPointAtKey(0, i, 100 + i);
        plotter->AddPointAtKey(1, i, 200 + i);
        plotter->AddPointAtKey(7, i, 300 + i);
    }
    QFile f(QStringLiteral("slot0_graphs.bin"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // These keys and values are exact as 32-bit floats, so they can be compared without rounding.
    f.write(graphRecord(0, 0.5f, 42) + graphRecord(0, 0.75f, 43));
    f.close();

    plotter->on_loadGraphsFromFile(f.fileName());
    QCOMPARE(plotter->keys(0), (QVector<double>{0.5, 0.75}));
    QCOMPARE(plotter->graph(0)->dataCount(), 2);
    QCOMPARE(plotter->graph(0)->data()->at(1)->value, 43.0);
    // Slots missing from the file lose their drawn points at once too. After ResetGraphs() the old
    // curve would stay until the next append, and here it would mix with the loaded data.
    for (int i : {1, 7}) {
        QCOMPARE(plotter->keys(i).size(), 0);
        QCOMPARE(plotter->graph(i)->dataCount(), 0);
    }
}

void tst_GraphFiles::keysOutOfOrderLoad_data()
{
    addKeyOrderRows();
}

void tst_GraphFiles::keysOutOfOrderLoad()
{
    QFETCH(int, order);
    // Large enough that inserting out-of-order points one at a time would become very slow.
    const int count = 400000;
    QVector<int> keysInFile;
    const QString file = QStringLiteral("unordered_graphs.bin");
    QVERIFY(writeUnorderedGraphFile(file, order, count, &keysInFile));

    plotter->on_loadGraphsFromFile(file);

    int shown = 0;
    for (int slot : {0, 1}) {
        // QCPGraph finds the visible part of its data by binary search, so its keys must be in
        // ascending order whatever the order in the file.
        const QSharedPointer<QCPGraphDataContainer> data = plotter->graph(slot)->data();
        QCOMPARE(data->size(), plotter->keys(slot).size());
        shown += data->size();
        for (int n = 1; n < data->size(); ++n)
            QVERIFY(data->at(n - 1)->key <= data->at(n)->key);
    }
    // Sorting must lose no point: both slots together show as many as the file holds.
    QCOMPARE(shown, count);
    // The store keeps the file's order: a save writes the points back as they came.
    const int slot = order == 2 ? 0 : 1;
    // The helper's integer keys stand in the file divided by 8. The first stored key must be the
    // first one written, so only the graph's copy was sorted.
    QCOMPARE(plotter->keys(slot).first(), double(float(keysInFile.at(0)) / 8));
}

void tst_GraphFiles::fileSizeLimit_data()
{
    addFileSizeRows();
}

void tst_GraphFiles::fileSizeLimit()
{
    // Sparse files of zeros: every record is slot 0, key 0, value 0.
    QFETCH(qint64, bytes);
    QFETCH(bool, loads);
    QFile f(QStringLiteral("large_graphs.bin"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // resize() sets the length without writing data, so even a very large file costs little time.
    // A file system that refuses the size skips the row.
    if (!f.resize(bytes))
        QSKIP("the file system here holds no file of this size");
    f.close();

    // A point outside slot 0, which the file never feeds: it is gone after a load and still there
    // after a refusal.
    plotter->AddPointAtKey(3, 1, 1);
    QSignalSpy log(plotter, &graph_plotter::appendLog);
    plotter->on_loadGraphsFromFile(f.fileName());
    QCOMPARE(log.count(), 1);
    const QString line = log.at(0).at(0).toString();
    if (loads) {
        // The loading case holds exactly maxPoints records, 1000000 * 12 = 12000000 bytes, so the
        // limit itself is still allowed.
        QCOMPARE(plotter->keys(0).size(), int(GraphFile::maxPoints));
        QCOMPARE(plotter->keys(3).size(), 0);
        QVERIFY2(line.endsWith(QStringLiteral(": 1000000 points loaded, 0 records skipped")), qPrintable(line));
    } else {
        QCOMPARE(plotter->keys(0).size(), 0);
        QCOMPARE(plotter->keys(3).size(), 1); // the plot before the load is kept
        QVERIFY2(line.endsWith(
                         QStringLiteral(" records, more than the 1000000 points the plot holds); the plot is kept")),
                 qPrintable(line));
        // The refusal tells how many whole records the file has, which is its size divided by 12.
        QVERIFY2(line.contains(QString::number(bytes / 12)), qPrintable(line));
    }
}

void tst_GraphFiles::randomBytesLoadSafely()
{
    // 10485767 bytes are 873813 whole records and a tail of 11 bytes. That is below the limit of
    // 1000000 points, so the file is read and not refused for its size.
    QByteArray bytes(10 * 1024 * 1024 + 7, Qt::Uninitialized);
    QRandomGenerator gen(12345);
    // Fills whole 32-bit words only. The last 3 bytes are left out, and they lie in the incomplete
    // record at the end. The fixed seed gives the same bytes in every run.
    gen.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    // Make a share of the records land in valid slots, with any key and value.
    int valid = 0;
    // Every 97th record gets a valid slot, 0 to 19 in turn, which makes 9009 of them. Their keys
    // and values stay random, so any float pattern can occur.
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
        loaded += plotter->keys(i).size();
    QVERIFY(loaded >= valid);
    // About 870000 other records, each with a chance of 20 in 2^32, give 0.004 extra hits on
    // average; 10 leaves ample room.
    QVERIFY(loaded < valid + 10); // a random slot word is in 0..19 only by rare chance
    for (int i = 0; i < graph_plotter::graphCount; ++i) {
        int finite = 0;
        for (double k : plotter->keys(i))
            finite += std::isfinite(k) ? 1 : 0;
        QCOMPARE(plotter->graph(i)->dataCount(), finite);
        // Shows every slot, so that the drawing below has to cope with each curve and each value
        // axis.
        plotter->SetVisibleGraph(i, true);
    }
    plot->resize(600, 400);
    plot->replot();
    checkAxesDrawable();
}

// Every axis keeps a finite range a picture can be drawn with, whatever values the file held.
void tst_GraphFiles::checkAxesDrawable()
{
    const QCPRange time = plotter->timeAxis()->range();
    // validRange() turns down infinite bounds as well as spans too small or too large for
    // QCustomPlot to draw.
    QVERIFY2(QCPRange::validRange(time), qPrintable(QStringLiteral("%1..%2").arg(time.lower).arg(time.upper)));
    for (int i = 0; i < graph_plotter::graphCount; ++i) {
        const QCPRange value = plotter->valueAxis(i)->range();
        QVERIFY2(QCPRange::validRange(value),
                 qPrintable(QStringLiteral("slot %1: %2..%3").arg(i).arg(value.lower).arg(value.upper)));
    }
    // Draws the plot into a picture of its own, with no need for the widget to be on screen. If
    // nothing could be painted the picture would be empty and its size wrong.
    const QImage picture = plot->toPixmap(600, 400).toImage();
    QCOMPARE(picture.size(), QSize(600, 400));
}

QTEST_MAIN(tst_GraphFiles)
#include "tst_graphfiles.moc"

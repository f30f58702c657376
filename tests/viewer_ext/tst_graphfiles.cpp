// SPDX-License-Identifier: GPL-3.0-or-later
// Graph files written: the byte layout of a save, the round trip, failed saves, and the plot's context menu.
#include <QMenu>
#include <QTextEdit>
#include <QtTest>

#include <qcustomplot.h>

#include <clocale>
#include <memory>

#include "filesizelimit.h"
#include "graph_plotter.h"
#include "graphfile.h"
#include "graphfilefixture.h"
#include "mainwindow.h"
#include "smalldisk.h"

namespace {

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

private:
    void fillWorkedExample();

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
    QLocale::setDefault(QLocale::c());
}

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
    plotter->on_saveGraphsToFile(QStringLiteral("Заголовок; test"));
    QVERIFY(plotter->LastSaveOk());

    const QStringList files = plotter->LastSaveFiles();
    QCOMPARE(files.size(), 2);
    const QRegularExpression name(
            QStringLiteral("^!!log/(\\d{4}_\\d\\d_\\d\\d \\d\\d_\\d\\d_\\d\\d)_graphs\\.(txt|bin)$"));
    const QRegularExpressionMatch txtName = name.match(files.at(0));
    const QRegularExpressionMatch binName = name.match(files.at(1));
    QVERIFY2(txtName.hasMatch() && binName.hasMatch(), qPrintable(files.join(' ')));
    QCOMPARE(txtName.captured(2), QStringLiteral("txt"));
    QCOMPARE(binName.captured(2), QStringLiteral("bin"));
    QCOMPARE(txtName.captured(1), binName.captured(1));
    const QDateTime stamp = QDateTime::fromString(txtName.captured(1), QStringLiteral("yyyy_MM_dd HH_mm_ss"));
    QVERIFY(qAbs(stamp.secsTo(before)) <= 2);
    QCOMPARE(QDir(QStringLiteral("!!log")).entryList(QDir::Files).size(), 2);

    const QString expected = QStringLiteral("Заголовок; test\n") + QStringLiteral("time; value;").repeated(20)
            + QStringLiteral("\n1.500000;120.000000;1.500000;300.000000;") + emptyCells(18)
            + QStringLiteral("\n2.250000;121.500000;1.500000;310.000000;") + emptyCells(18) + QStringLiteral("\n")
            + emptyCells(1) + QStringLiteral("2.250000;305.000000;") + emptyCells(18) + QStringLiteral("\n");
    QCOMPARE(QString::fromUtf8(readWholeFile(files.at(0))), expected);

    const QByteArray bin = readWholeFile(files.at(1));
    QCOMPARE(bin.size(), 60);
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
    QVERIFY(plotter->LastSaveOk());
    QCOMPARE(readWholeFile(plotter->LastSaveFiles().at(0)), "\n" + QByteArray("time; value;").repeated(20) + "\n");
    QCOMPARE(readWholeFile(plotter->LastSaveFiles().at(1)), QByteArray());
}

void tst_GraphFiles::saveWithoutFolderWritesNothing()
{
    fillWorkedExample();
    plotter->on_saveGraphsToFile(QStringLiteral("h"));
    QVERIFY(!plotter->LastSaveOk());
    QVERIFY(!QFileInfo::exists(QStringLiteral("!!log")));
    QVERIFY(!QFileInfo::exists(plotter->LastSaveFiles().at(0)));
}

void tst_GraphFiles::decimalPointWhateverTheLocale()
{
    QVERIFY(QDir().mkdir(QStringLiteral("!!log")));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QByteArray previous = setlocale(LC_ALL, nullptr);
    setlocale(LC_ALL, "de_DE.UTF-8"); // where the system has it
    plotter->AddPointAtKey(0, 1234.5, -0.25);
    plotter->on_saveGraphsToFile(QStringLiteral("h"));
    setlocale(LC_ALL, previous.constData());
    const QList<QByteArray> lines = readWholeFile(plotter->LastSaveFiles().at(0)).split('\n');
    QCOMPARE(lines.at(2), "1234.500000;-0.250000;" + QByteArray(" ; ;").repeated(19));
}

void tst_GraphFiles::roundTrip()
{
    QVERIFY(QDir().mkdir(QStringLiteral("!!log")));
    const double third = 1.0 / 3.0;
    plotter->AddPointAtKey(0, third, 100.1);
    plotter->AddPointAtKey(0, 2 * third, -5);
    plotter->AddPointAtKey(19, 7, 7);
    for (int i = 0; i < 4; ++i)
        plotter->AddPointAtKey(1, 1.5, 300 + i); // one key, several points
    plotter->on_saveGraphsToFile(QStringLiteral("h"));
    QVERIFY(plotter->LastSaveOk());

    QVector<double> keys[graph_plotter::graphCount];
    QVector<double> values[graph_plotter::graphCount];
    for (int i = 0; i < graph_plotter::graphCount; ++i) {
        for (double k : plotter->Keys(i))
            keys[i] << double(float(k));
        for (double v : plotter->Values(i))
            values[i] << double(float(v));
    }

    plotter->AddPointAtKey(4, 1, 1); // discarded by the load
    plotter->on_loadGraphsFromFile(plotter->LastSaveFiles().at(1));
    for (int i = 0; i < graph_plotter::graphCount; ++i) {
        QCOMPARE(plotter->Keys(i), keys[i]);
        QCOMPARE(plotter->Values(i), values[i]);
    }
    QCOMPARE(plotter->Graph(1)->dataCount(), 4);
    QCOMPARE(plotter->TimeAxis()->range(), QCPRange(0, 20));
}

void tst_GraphFiles::secondSaveInTheSameSecond()
{
    QVERIFY(QDir().mkdir(QStringLiteral("!!log")));
    fillWorkedExample();
    const GraphStore &store = plotter->Store();
    const QString txtPattern = QStringLiteral("!!log/%1_graphs.txt");
    const QString binPattern = QStringLiteral("!!log/%1_graphs.bin");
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
        QCOMPARE(again.txtName, QStringLiteral("!!log/2024_06_15 14_03_07_%1_graphs.txt").arg(n));
        QCOMPARE(again.binName, QStringLiteral("!!log/2024_06_15 14_03_07_%1_graphs.bin").arg(n));
        QVERIFY(readWholeFile(again.txtName).startsWith("again\n"));
        names << again.txtName << again.binName;
    }
    QCOMPARE(readWholeFile(first.txtName), firstTxt);
    QCOMPARE(readWholeFile(first.binName), firstBin);
    QVERIFY(firstTxt.startsWith("first\n"));
    QStringList onDisk = QDir(QStringLiteral("!!log")).entryList(QDir::Files);
    for (QString &name : onDisk)
        name.prepend(QStringLiteral("!!log/"));
    names.sort();
    QCOMPARE(onDisk, names);

    // The same through the plotter, with the clock's own second.
    plotter->on_saveGraphsToFile(QStringLiteral("a"));
    const QStringList a = plotter->LastSaveFiles();
    plotter->on_saveGraphsToFile(QStringLiteral("b"));
    const QStringList b = plotter->LastSaveFiles();
    QVERIFY(plotter->LastSaveOk());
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
        std::unique_ptr<FileSizeLimit> limit;
        if (sizeLimit) {
            limit.reset(new FileSizeLimit(rlim_t(sizeLimit)));
            QVERIFY(limit->isActive());
        }
        saved = GraphFile::write(plotter->Store(), QStringLiteral("h"), txtPattern, binPattern,
                                 QDateTime(QDate(2024, 6, 15), QTime(14, 3, 7)));
    }
    QVERIFY(!saved.ok);
    QCOMPARE(saved.report,
             QStringLiteral("Ошибка: графики не сохранены: %1: %2")
                     .arg(QDir::toNativeSeparators(QDir::current().absoluteFilePath(failing)), reason));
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
    QVERIFY(QDir::setCurrent(disk.path()));
    QVERIFY(QDir().mkdir(QStringLiteral("!!log")));
    for (int n = 0; n < 2000; ++n)
        plotter->AddPointAtKey(3, n * 0.01, n);
    QSignalSpy log(plotter, &graph_plotter::appendLog);
    plotter->on_saveGraphsToFile(QStringLiteral("h"));
    QVERIFY(!plotter->LastSaveOk());
    QCOMPARE(QDir(QStringLiteral("!!log")).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(log.count(), 1);
    const QString report = log.at(0).at(0).toString();
    QVERIFY2(report.startsWith(QStringLiteral("Ошибка: графики не сохранены: "))
                     && report.endsWith(QStringLiteral(": ") + disk.reason()),
             qPrintable(report));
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
    QTimer::singleShot(100, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            entries << a->text();
            if (a->text() == QStringLiteral("Сохранить графики"))
                a->trigger();
        }
        menu->close();
    });
    emit plotWidget->customContextMenuRequested(QPoint(50, 50));
    // The plot's controls and the CSV export come first, the graph files last.
    QCOMPARE(entries,
             (QStringList{"Пауза", "Вписать по данным", "Следить за данными", "Исходный вид", "Очистить график",
                          "Сохранить изображение…", "Экспорт CSV…", "Сохранить графики",
                          "Загрузить графики из файла..."}));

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
    const QString bin = p->LastSaveFiles().at(1);
    p->ResetGraphs();
    p->AddPointAtKey(0, 0, 0);

    auto *plotWidget = window.findChild<QCustomPlot *>(QStringLiteral("widget_plot"));
    QSignalSpy replots(plotWidget, &QCustomPlot::afterReplot);
    window.LoadGraphs(bin);
    QVERIFY(replots.count() >= 1);
    QCOMPARE(p->Keys(0).size(), 50);
    QCOMPARE(p->Graph(0)->dataCount(), 50);
    QCOMPARE(p->Values(0).last(), 149.0);

    // A load that fails says so once and leaves the curves on screen.
    auto *pane = window.findChild<QTextEdit *>(QStringLiteral("textEdit_log"));
    window.LoadGraphs(QStringLiteral("!!log/gone_graphs.bin"));
    const QString failed = QStringLiteral("nothing loaded (no such file); the plot is kept");
    QTRY_VERIFY2(pane->toPlainText().contains(failed), qPrintable(pane->toPlainText()));
    QCOMPARE(pane->toPlainText().count(failed), 1);
    QCOMPARE(p->Graph(0)->dataCount(), 50);
}

QTEST_MAIN(tst_GraphFiles)
#include "tst_graphfiles.moc"

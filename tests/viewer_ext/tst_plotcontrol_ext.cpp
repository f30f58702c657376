// SPDX-License-Identifier: GPL-3.0-or-later
// viewer_ext's plot controls through the real window: pause, fit, reset view, the readout, follow and
// clear; its pictures and CSV: what they hold and how a failed save is told.
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QJsonArray>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>
#include <QXmlStreamReader>

#include <qcustomplot.h>

#include "plot/plotcontrol.h"
#include "plot/replotthrottle.h"
#include "plot/valuereadout.h"
#include "tests/support/csvcheck.h"
#include "tests/support/foreignlocale.h"
#include "tests/support/smalldisk.h"
#include "tests/support/virtualserialline.h"
#include "tests/support/windowprobe.h"
#include "tools/devsim/deviceframes.h"
#include "viewer_ext/graph_plotter.h"
#include "viewer_ext/mainwindow.h"

// viewer_ext's real window, active, with its plot, plotter (on a clock of the test's own, `now`)
// and plot controls at hand, for a test class to derive from beside QObject; the tests call
// openWindow() in init() and closeWindow() in cleanup().
class ExtPlotFixture
{
protected:
    void openWindow();
    void closeWindow();
    QStringList logLines() const;
    // A virtual line, connected in the window.
    void connectLine();
    // One result frame over the line, stamped with the test's clock; waits until it is stored.
    // Each call gives a distance of its own.
    void result(float r);
    void key(Qt::Key k);

    // Owned by the fixture. It stays null in tests that never call connectLine(), and result()
    // must not be called before that.
    VirtualSerialLine *line = nullptr;
    MainWindow *window = nullptr;
    // This pointer and the two below belong to the window. They are valid only between
    // openWindow() and closeWindow().
    QCustomPlot *plot = nullptr;
    graph_plotter *plotter = nullptr;
    PlotControl *control = nullptr;
    // Milliseconds since the epoch. The window's clock reads this field on each call, so a test
    // moves time by adding to it; the plot's keys are seconds from the plotter's time base.
    qint64 now = 0;
};

// The order matters: the environment is cleared before the window is built, and the window has to
// be active before a test sends keys. A failed check here fails init(), and Qt Test then skips the
// test function.
void ExtPlotFixture::openWindow()
{
    qunsetenv("VIEWER_EXTRA_PORTS");
    window = new MainWindow;
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    plot = window->findChild<QCustomPlot *>(QStringLiteral("widget_plot"));
    plotter = window->graphPlotter();
    control = window->plotControls();
    QVERIFY(plot && control);
    now = 1700000000000;
    // The lambda holds the fixture's address, so the window must not outlive the fixture;
    // closeWindow() in cleanup() sees to that.
    window->setClock([this] { return now; });
}

// The window goes first, so that its port is closed while the far end still exists and no lost
// line has to be handled during the shutdown. Both pointers are cleared for the next test, and
// deleting a null line does nothing.
void ExtPlotFixture::closeWindow()
{
    delete window;
    window = nullptr;
    delete line;
    line = nullptr;
}

QStringList ExtPlotFixture::logLines() const
{
    return WindowProbe::logLines(window->findChild<QTextEdit *>(QStringLiteral("textEdit_log")));
}

void ExtPlotFixture::connectLine()
{
    line = new VirtualSerialLine;
    QVERIFY2(line->start(), qPrintable(line->error()));
    window->findChild<QComboBox *>(QStringLiteral("comboBox_com_list"))->setCurrentText(line->devicePath());
    window->findChild<QToolButton *>(QStringLiteral("toolButton_connect"))->click();
    // Every test that connects therefore starts with one log line, and its own messages begin at
    // index 1.
    QTRY_COMPARE(logLines(), QStringList{"Подключение...OK"});
}

// The wait looks for the new distance as the last stored value. A repeated distance would match
// the older point at once and let the test run on before its frame had arrived. Callers may move
// `now` only after this returns, or the frame could get the later time.
void ExtPlotFixture::result(float r)
{
    QVERIFY(line->write(DeviceFrames::result(3, 20, r, 1.0)));
    QTRY_VERIFY(!plotter->values(0).isEmpty() && plotter->values(0).last() == double(r));
}

// Keys go to the window and not to the plot, so the shortcuts have to work without the plot being
// clicked first.
void ExtPlotFixture::key(Qt::Key k)
{
    QTest::keyClick(window, k);
}

// The tests act through keys, mouse clicks and actions, and check the plotter's store and the
// drawn graphs separately, because during a pause the two differ on purpose. Some points come as
// frames over the virtual line, others are put straight into a slot with AddPointAtKey(), whose
// key is in seconds. Time moves only when a test changes `now`, so the ranges can be compared as
// exact numbers.
class tst_PlotControlExt : public QObject, private ExtPlotFixture
{
    Q_OBJECT

private slots:
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }
    void pauseKeepsStoringWhileTheViewStands();
    void timeAxisClickIsTheSamePause();
    void resetDuringPauseKeepsTheFrozenView();
    void fitAndResetView();
    void readoutShowsValueAndTime_data();
    void readoutShowsValueAndTime();
    void followFitsEveryShownAxis();
    void clearLeavesTheGraphFiles();
    void fullDiskLeavesNoFile_data();
    void fullDiskLeavesNoFile();
    void savePicture_data();
    void savePicture();
    void pictureFailuresAreLoggedOnce_data();
    void pictureFailuresAreLoggedOnce();
    void csvHoldsEveryPointAndTheLastMeasurement();
    void csvFailureIsLoggedOnce();
};

void tst_PlotControlExt::pauseKeepsStoringWhileTheViewStands()
{
    connectLine();
    // The results are stamped 0, 10 and 20 seconds, and the clock is left at 30. The time window
    // is 20 seconds wide and ends at the newest point, hence 0 to 20.
    for (int i = 0; i < 3; ++i) {
        result(100 + i);
        now += 10000;
    }
    QTRY_COMPARE(plotter->timeAxis()->range(), QCPRange(0, 20));
    QCOMPARE(plotter->keys(0).size(), 3);

    key(Qt::Key_Space);
    QVERIFY(control->isPaused());
    QVERIFY(control->pauseAction()->isChecked());
    QVERIFY(control->pausedMark()->visible());
    QSignalSpy replots(plot, &QCustomPlot::afterReplot);
    QTRY_COMPARE(replots.count(), 1); // the mark
    // The replot that draws the pause mark is taken out of the count, so that any later one must
    // come from the incoming data.
    replots.clear();

    // These five are stamped 40, 50, 60, 70 and 80 seconds, which makes eight points in the store.
    for (int i = 0; i < 5; ++i) {
        now += 10000;
        result(200 + i);
    }
    // Replots are throttled, so a wrongly requested one could come late. Two frame times are
    // enough for it to show up in the count.
    QTest::qWait(2 * ReplotThrottle::frameMs);
    QCOMPARE(plotter->keys(0).size(), 8);
    QCOMPARE(plotter->timeAxis()->range(), QCPRange(0, 20));
    QCOMPARE(replots.count(), 0);

    key(Qt::Key_Space);
    QVERIFY(!control->isPaused());
    QVERIFY(!control->pausedMark()->visible());
    // Letting go jumps straight to the newest point at 80 seconds and shows the points stored
    // meanwhile, with no new frame needed.
    QCOMPARE(plotter->timeAxis()->range(), QCPRange(60, 80));
    QCOMPARE(plotter->graph(0)->dataCount(), 8);
    QTRY_VERIFY(replots.count() >= 1);
    now += 5000;
    result(300);
    QCOMPARE(plotter->timeAxis()->range(), QCPRange(65, 85));
}

// A pause can be started by the axis or by the key, and the way it began decides what ends it: a
// click elsewhere ends only the axis's pause, while the key ends either.
void tst_PlotControlExt::timeAxisClickIsTheSamePause()
{
    plotter->ResetGraphs(); // the time base from the test's clock
    // The tick labels get their places when the plot is drawn, so it must be drawn once before a
    // point on them can be looked up.
    plot->replot();
    auto click = [this](const QPoint &pos) {
        // Guards against a lookup that found no such point, which would otherwise become a click
        // outside the plot.
        QVERIFY(pos.x() >= 0);
        QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, pos);
    };
    const QPoint onTime = WindowProbe::pointOnPart(plot, plotter->timeAxis(), QCPAxis::spTickLabels);
    const QPoint empty = plot->axisRect()->rect().center();

    // Held by the axis, let go with the axis.
    click(onTime);
    QVERIFY(control->isPaused());
    QVERIFY(control->pausedMark()->visible());
    now += 60000;
    plotter->GraphsReplot();
    QCOMPARE(plotter->timeAxis()->range(), QCPRange(0, 20));
    click(empty);
    QVERIFY(!control->isPaused());
    // The clock stands 60 seconds after the time base, so the live window is 40 to 60 although no
    // point was added.
    QCOMPARE(plotter->timeAxis()->range(), QCPRange(40, 60));

    // Held by the axis, let go with the key: the axis is no longer held either.
    click(onTime);
    QVERIFY(control->isPaused());
    key(Qt::Key_Space);
    QVERIFY(!control->isPaused());
    QCOMPARE(plotter->timeAxis()->selectedParts(), QCPAxis::spNone);
    // Holding the axis also makes it the one to drag. If that were left over, the mouse would
    // still move the time axis after the pause had ended.
    QVERIFY(plot->axisRect()->rangeDragAxes(Qt::Horizontal).isEmpty());
    now += 10000;
    plotter->GraphsReplot();
    QCOMPARE(plotter->timeAxis()->range(), QCPRange(50, 70));

    // Paused by the key, the pause outlasts a click on the axis and away from it.
    key(Qt::Key_Space);
    click(onTime);
    click(empty);
    QVERIFY(control->isPaused());
}

// The store and the frozen view part completely here: the store restarts under a new time base
// while the drawn graph keeps the old points and the old time window.
void tst_PlotControlExt::resetDuringPauseKeepsTheFrozenView()
{
    connectLine();
    result(100);
    now += 590000;
    result(110);
    QTRY_COMPARE(plotter->timeAxis()->range(), QCPRange(570, 590));

    control->setPaused(true);
    // 590 + 20 gives 610 seconds since the first result, past the limit of 600, so this result
    // restarts the store and gets key 0.
    now += 20000;
    result(120); // more than ten minutes after the start: the store begins again
    QCOMPARE(plotter->keys(0), QVector<double>{0.0});
    QCOMPARE(plotter->timeAxis()->range(), QCPRange(570, 590));
    // The graph still draws the results 100 and 110; only the store has dropped them.
    QCOMPARE(plotter->graph(0)->dataCount(), 2);

    // Reset view while paused returns to the frozen window, not to a window of the new start.
    plotter->timeAxis()->setRange(100, 200);
    key(Qt::Key_R);
    QCOMPARE(plotter->timeAxis()->range(), QCPRange(570, 590));

    control->setPaused(false);
    // When the pause ends, the graph takes over the new store, which holds only the result 120,
    // and the window belongs to the new time base.
    QCOMPARE(plotter->graph(0)->dataCount(), 1);
    QCOMPARE(plotter->graph(0)->data()->begin()->value, 120.0);
    QCOMPARE(plotter->timeAxis()->range(), QCPRange(0, 20));
}

// Fit looks only at visible graphs and only at points inside the current time window, while reset
// view restores both the value range of 0 to 500 and the live time window.
void tst_PlotControlExt::fitAndResetView()
{
    QCPAxis *axis0 = plotter->valueAxis(0);
    plotter->AddPointAtKey(0, 5, 900);
    plotter->AddPointAtKey(0, 10, 1100);
    plotter->AddPointAtKey(0, 30, 5000); // outside the time window: not fitted
    plotter->SetVisibleGraphOnly(1, true);
    // Slot 1 is measured on the same value axis as slot 0, so the fitted range must reach down to
    // 700 as well as up to 1100.
    plotter->AddPointAtKey(1, 12, 700);

    key(Qt::Key_F);
    QVERIFY(axis0->range().contains(700));
    QVERIFY(axis0->range().contains(1100));
    QVERIFY(!axis0->range().contains(5000));
    // The fit hugs the data: with 700 as the lowest value, the lower end has to stay above 600 and
    // not fall to zero.
    QVERIFY(axis0->range().lower > 600);
    QCOMPARE(plot->yAxis->range(), axis0->range());
    QCOMPARE(plotter->valueAxis(2)->range(), QCPRange(0, 500)); // its graph is hidden

    key(Qt::Key_R);
    QCOMPARE(axis0->range(), QCPRange(0, 500));
    QCOMPARE(plot->yAxis->range(), QCPRange(0, 500));

    // A double click fits too, and the time window of Reset is the live one.
    plotter->ResetGraphs();
    // AddPoint() takes clock time in milliseconds where AddPointAtKey() takes seconds, so this
    // point gets key 1.
    plotter->AddPoint(0, double(now + 1000), 2000);
    now += 30000;
    // The window is set by hand to cover key 1, because the fit ignores points outside it.
    plotter->timeAxis()->setRange(0, 20);
    QTest::mouseDClick(plot, Qt::LeftButton, Qt::NoModifier, plot->axisRect()->rect().center());
    QVERIFY(axis0->range().contains(2000));
    plotter->timeAxis()->setRange(-100, -50);
    key(Qt::Key_R);
    // The clock is 30 seconds past the new time base, so the live window is 10 to 30, wherever the
    // axis had been moved.
    QCOMPARE(plotter->timeAxis()->range(), QCPRange(10, 30));
    QCOMPARE(axis0->range(), QCPRange(0, 500));
}

void tst_PlotControlExt::readoutShowsValueAndTime_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("name");
    QTest::addRow("the result's height") << 0 << QStringLiteral("Высота, см");
    QTest::addRow("an object's distance") << 1 << QStringLiteral("Объект, см");
}

void tst_PlotControlExt::readoutShowsValueAndTime()
{
    QFETCH(int, slot);
    QFETCH(QString, name);
    plotter->SetVisibleGraphOnly(slot, true);
    plotter->AddPointAtKey(slot, 4, 100);
    // The middle point stands well above its neighbours at 100, so a readout taken from the wrong
    // point would show a different number.
    plotter->AddPointAtKey(slot, 12.25, 375.5);
    plotter->AddPointAtKey(slot, 16, 100);
    plotter->GraphsReplot();
    const QPointF at = plotter->graph(slot)->coordsToPixels(12.25, 375.5);
    // The pointer is placed 3 pixels right of the point and 2 above it. The readout must give the
    // stored value and time, not the coordinates under the mouse.
    QMouseEvent move(QEvent::MouseMove, at + QPointF(3, -2), plot->mapToGlobal((at + QPointF(3, -2)).toPoint()),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent() delivers the event before it returns, so the readout's text can be compared at
    // once; only the tooltip has to be waited for.
    QApplication::sendEvent(plot, &move);
    // Key 12.25 is 12250 ms after the time base, shown as local time of day.
    const QString time =
            QDateTime::fromMSecsSinceEpoch(plotter->timeBase() + 12250).toString(QStringLiteral("HH:mm:ss.zzz"));
    QCOMPARE(window->graphPlotter()->readout()->text(), QStringLiteral("%1: 375.5\nВремя: %2").arg(name, time));
    QTRY_VERIFY(QToolTip::isVisible());
}

void tst_PlotControlExt::followFitsEveryShownAxis()
{
    QCPAxis *axis0 = plotter->valueAxis(0);
    QCPAxis *axis2 = plotter->valueAxis(2);
    plotter->SetVisibleGraph(2, true);
    plotter->AddPointAtKey(0, 5, 2000);
    plotter->AddPointAtKey(2, 5, -40);
    plotter->GraphsReplot();
    // Gives any throttled replot time to run, so that the unchanged range shows that the axes stay
    // put while follow is off, even with a point at 2000.
    QTest::qWait(3 * ReplotThrottle::frameMs);
    QCOMPARE(axis0->range(), QCPRange(0, 500));

    control->followAction()->trigger();
    QTRY_VERIFY(axis0->range().contains(2000));
    QVERIFY(axis2->range().contains(-40));
    // The grid follows the first graph's axis, as after a fit.
    QCOMPARE(plot->yAxis->range(), axis0->range());
    // A later, higher point shows that follow keeps adjusting and isn't a single fit made when it
    // was switched on.
    plotter->AddPointAtKey(0, 6, 2600);
    plotter->GraphsReplot();
    QTRY_VERIFY(axis0->range().contains(2600));
    QCOMPARE(plot->yAxis->range(), axis0->range());
    QCOMPARE(plotter->valueAxis(3)->range(), QCPRange(0, 500)); // its graph is hidden
}

// Clear empties the store and the graphs but must not touch what was saved before. The files are
// read before and after it and compared byte by byte.
void tst_PlotControlExt::clearLeavesTheGraphFiles()
{
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    // The save is given no folder, so the working directory is moved to the temporary one to keep
    // its files out of the place where the tests run.
    QVERIFY(QDir::setCurrent(dir.path()));
    plotter->SetVisibleGraphOnly(1, true);
    plotter->AddPointAtKey(0, 5, 250);
    plotter->AddPointAtKey(0, 6, 260);
    plotter->AddPointAtKey(1, 6, 300);
    window->SaveGraphs();
    const QStringList files = plotter->lastSaveFiles();
    QVERIFY(plotter->lastSaveOk());
    QList<QByteArray> saved;
    for (const QString &name : files) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        saved << file.readAll();
    }

    control->clearAction()->trigger();
    QCOMPARE(plotter->pointCount(), qint64(0));
    QCOMPARE(plotter->graph(0)->dataCount(), 0);
    QCOMPARE(plotter->graph(1)->dataCount(), 0);
    // Two points in slot 0 and one in slot 1 make the three that are reported.
    QTRY_COMPARE(logLines().last(), QStringLiteral("График очищен: удалено точек: 3"));
    for (int i = 0; i < files.size(); ++i) {
        QFile file(files.at(i));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), saved.at(i));
    }
    // The next point is plotted as usual.
    plotter->AddPointAtKey(0, 7, 270);
    QCOMPARE(plotter->graph(0)->dataCount(), 1);
    // Restored before the temporary folder is removed at the end of the function, so that later
    // tests don't start in a deleted directory.
    QVERIFY(QDir::setCurrent(before));
}

void tst_PlotControlExt::fullDiskLeavesNoFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addRow("png") << "plot.png";
    QTest::addRow("pdf") << "plot.pdf";
    QTest::addRow("svg") << "plot.svg";
    QTest::addRow("csv") << "plot.csv";
}

// A disk with 4 KB left (or files limited to 4 KB) takes the start of each file and refuses the rest: no cut file is left
// under the name and the one line gives the system's reason.
void tst_PlotControlExt::fullDiskLeavesNoFile()
{
    QFETCH(QString, name);
    SmallDisk disk(4096);
    QVERIFY2(disk.isValid(), qPrintable(disk.error()));
    // 600 points, 0.01 s apart with values from 100 to 399, make each kind of file larger than 4
    // KB, so the write fails partway and not at the start.
    for (int i = 0; i < 600; ++i)
        plotter->AddPointAtKey(0, i * 0.01, 100 + i % 300);
    const QString path = QDir(disk.path()).filePath(name);
    const bool saved = name.endsWith(QLatin1String(".csv")) ? window->ExportCsv(path) : control->savePicture(path);
    QVERIFY(!saved);
    // The whole folder is checked, not just the final name, so a leftover temporary file fails the
    // test too.
    QCOMPARE(disk.files(), QStringList());
    QTRY_COMPARE(logLines().size(), 1);
    // Under the size limit the PDF's private copy in the temporary folder is refused first, in
    // the program's own words.
    const bool ownWords = !disk.isFileSystem() && name.endsWith(QLatin1String(".pdf"));
    QVERIFY2(logLines().at(0).startsWith(QStringLiteral("Ошибка: "))
                     && logLines().at(0).contains(QDir::toNativeSeparators(path) + QStringLiteral(": "))
                     && (ownWords || logLines().at(0).endsWith(QStringLiteral(": ") + disk.reason())),
             qPrintable(logLines().at(0)));
}

void tst_PlotControlExt::savePicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("magic");
    QTest::addRow("png") << "plot.png" << QByteArray("\x89PNG\r\n\x1a\n");
    // The upper-case ending checks that the format is chosen without regard to case.
    QTest::addRow("pdf") << "plot.PDF" << QByteArray("%PDF-");
    QTest::addRow("svg") << "plot.svg" << QByteArray("<?xml");
}

void tst_PlotControlExt::savePicture()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, magic);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    plotter->AddPointAtKey(0, 5, 100);
    plotter->AddPointAtKey(0, 10, 200);
    // Paused so that the pause mark is on screen. Saving hides it for the picture, and a check
    // below makes sure that it comes back.
    control->setPaused(true);
    // An older file of that name is replaced.
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }

    QVERIFY(control->savePicture(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY2(bytes.startsWith(magic), bytes.left(16).constData());
    // The temporary name must be gone after a successful save, so the finished file stands alone
    // in the folder.
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".part")));
    QVERIFY(control->pausedMark()->visible()); // hidden for the picture only

    if (name.endsWith(QLatin1String(".png"))) {
        QImage image;
        QVERIFY(image.loadFromData(bytes, "PNG"));
        QCOMPARE(image.size(), plot->size());
    } else if (name.endsWith(QLatin1String(".svg"))) {
        QXmlStreamReader xml(bytes);
        QStringList elements;
        // Reading to the end checks the whole document, not only its start. The loop also stops at
        // a syntax error, which the check after it reports.
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement)
                elements << xml.name().toString();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(elements.value(0), QStringLiteral("svg"));
        // Axes, grid and curve are lines, the tick labels text.
        QVERIFY2(elements.contains(QStringLiteral("polyline")) && elements.contains(QStringLiteral("text")),
                 qPrintable(elements.join(QLatin1Char(' '))));
    } else {
        // The end mark is the last thing in a PDF, so finding it shows that the file wasn't cut
        // short.
        QVERIFY(bytes.contains("%%EOF"));
    }
    QTRY_COMPARE(logLines().size(), 1);
    QVERIFY(logLines().at(0).startsWith(QStringLiteral("Изображение сохранено: ")));
}

void tst_PlotControlExt::pictureFailuresAreLoggedOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::addRow("no such folder") << "missing/plot.png"
                                    << "No such file or directory";
    QTest::addRow("unknown format") << "plot.bmp"
                                    << "неизвестный формат";
}

// A failed save has to return false, leave no file behind and log one line with the reason,
// whether the folder is missing or the ending is unknown.
void tst_PlotControlExt::pictureFailuresAreLoggedOnce()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(!control->savePicture(dir.filePath(name)));
    QVERIFY(!QFileInfo::exists(dir.filePath(name)));
    QTRY_COMPARE(logLines().size(), 1);
    QVERIFY2(logLines().at(0).startsWith(QStringLiteral("Ошибка: изображение не сохранено: ")),
             qPrintable(logLines().at(0)));
    QVERIFY2(logLines().at(0).contains(reason), qPrintable(logLines().at(0)));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

// The export holds the stored points, slot by slot, followed by the last measurement's objects and
// result. Here that is 2 + 2 + 1 points and 3 measurement rows, eight in all, and the index `at`
// runs through both parts so that no row goes unchecked.
void tst_PlotControlExt::csvHoldsEveryPointAndTheLastMeasurement()
{
    connectLine();
    QVERIFY(window->findChild<QCheckBox *>(QStringLiteral("checkBox_VisibleObj")) != nullptr);
    result(123);
    now += 1234;
    // The header announces two objects, and the window takes them as one measurement, so both get
    // the key 1.234.
    QVERIFY(line->write(DeviceFrames::header(2) + DeviceFrames::object(4, 30, 250, -1.5)
                        + DeviceFrames::object(9, 12, 4000, 2.25)));
    QTRY_COMPARE(plotter->keys(1).size(), 2);
    // 1234 + 766 gives 2000 ms, so the second result is stamped at exactly 2 seconds.
    now += 766;
    result(130);
    plotter->AddPointAtKey(5, 7.5, -12.25); // a slot of its own

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.csv"));
    {
        // Written on a German desktop, read as everywhere else.
        ForeignLocale german;
        QVERIFY2(german.isValid(), qPrintable(german.error()));
        QVERIFY(window->ExportCsv(path));
    }
    QTRY_COMPARE(logLines().size(), 2);
    QCOMPARE(logLines().at(1), QStringLiteral("CSV сохранён: %1, строк данных: 8").arg(QDir::toNativeSeparators(path)));

    QString error;
    const QJsonObject csv = CsvCheck::read(path, &error);
    QVERIFY2(!csv.isEmpty(), qPrintable(error));
    QCOMPARE(csv.value("header").toArray().toVariantList(),
             (QVariantList{"kind", "slot", "time_iso", "t_s", "value_cm", "object_id", "r_cm", "v_m_s", "snr"}));
    QVERIFY(csv.value("bad_rows").toArray().isEmpty());
    const QJsonArray rows = csv.value("rows").toArray();
    const QJsonArray times = csv.value("epoch_ms").toArray();
    QCOMPARE(csv.value("pandas_shape").toArray().toVariantList(), (QVariantList{rows.size(), 9}));

    // Every number as a point separates decimals and nothing groups thousands (r_cm 4000 below).
    const QRegularExpression plainNumber(QStringLiteral("^(-?[0-9]+(\\.[0-9]+)?)?$"));
    for (const QJsonValue &row : rows) {
        const QJsonArray fields = row.toArray();
        // Column 0 holds the kind and column 2 the ISO time, the two that aren't numbers. The
        // pattern also accepts an empty field, since a row leaves the columns of the other kind
        // blank.
        for (int column = 1; column < fields.size(); ++column) {
            if (column != 2)
                QVERIFY2(plainNumber.match(fields.at(column).toString()).hasMatch(),
                         qPrintable(fields.at(column).toString()));
        }
    }

    // Every stored point, slot by slot, with its wall-clock time.
    const qint64 base = plotter->timeBase();
    int at = 0;
    for (int slot : {0, 1, 5}) {
        for (int n = 0; n < plotter->keys(slot).size(); ++n, ++at) {
            const QJsonArray row = rows.at(at).toArray();
            QCOMPARE(row.at(0).toString(), QStringLiteral("point"));
            QCOMPARE(row.at(1).toString().toInt(), slot);
            QCOMPARE(row.at(3).toString().toDouble(), plotter->keys(slot).at(n));
            QCOMPARE(row.at(4).toString().toDouble(), plotter->values(slot).at(n));
            // The key is a double in seconds, and a value such as 1.234 times 1000 may land just
            // beside the whole number, so it is rounded and not cut off.
            QCOMPARE(qint64(times.at(at).toDouble()), base + qRound64(plotter->keys(slot).at(n) * 1000));
        }
    }
    QCOMPARE(at, 5);
    QCOMPARE(rows.at(0).toArray().at(4).toString(), QStringLiteral("123"));
    QCOMPARE(rows.at(4).toArray().at(4).toString(), QStringLiteral("-12.25"));
    // Row 2 is the first object's point, since slot 0 fills rows 0 and 1.
    QCOMPARE(rows.at(2).toArray().at(3).toString(), QStringLiteral("1.234"));

    // Measurement rows leave slot and value_cm empty and fill the last four columns instead. The
    // result row repeats the frame sent by result(130): id 3, distance 130, speed 1 and SNR 20.
    const QStringList objects[] = {{"object", "", "", "1.234", "", "4", "250", "-1.5", "30"},
                                   {"object", "", "", "1.234", "", "9", "4000", "2.25", "12"},
                                   {"result", "", "", "2", "", "3", "130", "1", "20"}};
    for (const QStringList &expected : objects) {
        QStringList row;
        for (const QJsonValue &field : rows.at(at).toArray())
            row << field.toString();
        row[2].clear(); // the time is checked through t_s above
        QCOMPARE(row, expected);
        ++at;
    }
    // With every row compared, the running index equals the number of rows, so the file has
    // nothing extra at its end.
    QCOMPARE(rows.size(), at);
    QCOMPARE(qint64(times.at(5).toDouble()), base + 1234);
}

// The folder doesn't exist, so the export can't create its file. It must say so once, name the
// path and leave nothing under that name.
void tst_PlotControlExt::csvFailureIsLoggedOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/export.csv"));
    plotter->AddPointAtKey(0, 1, 2);
    QVERIFY(!window->ExportCsv(path));
    QTRY_COMPARE(logLines().size(), 1);
    QVERIFY2(logLines().at(0).startsWith(
                     QStringLiteral("Ошибка: CSV не сохранён: %1: ").arg(QDir::toNativeSeparators(path))),
             qPrintable(logLines().at(0)));
    QVERIFY(!QFileInfo::exists(path));
}

QTEST_MAIN(tst_PlotControlExt)
#include "tst_plotcontrol_ext.moc"

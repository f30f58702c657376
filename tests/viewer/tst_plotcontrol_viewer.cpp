// SPDX-License-Identifier: GPL-3.0-or-later
// viewer's plot controls through the real window: pause, fit, reset view, a picture, CSV, keys.
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolTip>
#include <QtTest>

#include <qcustomplot.h>

#include "plot/plotcontrol.h"
#include "plot/replotthrottle.h"
#include "plot/valuereadout.h"
#include "tests/support/csvcheck.h"
#include "tests/support/foreignlocale.h"
#include "tests/support/smalldisk.h"
#include "tests/support/windowprobe.h"
#include "tools/devsim/deviceframes.h"
#include "viewer/heightdecoder.h"
#include "viewer/heightfeed.h"
#include "viewer/mainwindow.h"

// Works the plot controls in a shown and active window, by keys, mouse and actions, and compares
// three things: what the window stores, what the graph shows and what the axes cover. Pausing
// separates the first two: records go on being stored while the graph keeps its old points, and
// resuming brings them together. feedHeights() returns after the decoder has counted the whole
// burst, so stored data can be compared right after it, while drawing and log lines may come later
// and are polled. Saving is checked by reading the files back and by running out of space.
class tst_PlotControlViewer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fullDiskLeavesNoFile_data();
    void fullDiskLeavesNoFile();
    void pauseFreezesTheCurveAndKeepsStoring();
    void pauseAcrossTheEndOfASweep();
    void fitShowsAHeightAboveFiftyMetres();
    void savePng();
    void csvHoldsThePreviousAndTheCurrentSweep();
    void spaceOnACheckBoxReachedByTab();
    void typedPortNameKeepsItsKeys();
    void readoutNearAPoint_data();
    void readoutNearAPoint();
    void followKeepsTheHeightInView();
    void followIsRemembered();
    void clearEmptiesThePlotOnly();

private:
    QStringList logLines() const;
    // Heights in centimetres, as records; each one confirmed by the next record's lead byte or a pause.
    void feedHeights(const QVector<int> &cm);
    // The second left axis carries the heights; plot->yAxis is the first one and is compared with
    // it separately.
    QCPAxis *heightAxis() const { return plot->axisRect()->axis(QCPAxis::atLeft, 1); }
    QCPAxis *keyAxis() const { return plot->axisRect()->axis(QCPAxis::atBottom, 1); }
    // A move of the mouse without a button, as the window system sends it.
    void hover(const QPointF &pos);

    MainWindow *window = nullptr;
    // Both this and control belong to the window and are valid only as long as the one from init()
    // lives.
    QCustomPlot *plot = nullptr;
    PlotControl *control = nullptr;
};

void tst_PlotControlViewer::init()
{
    qunsetenv("VIEWER_EXTRA_PORTS");
    window = new MainWindow;
    window->show();
    // Key presses sent to the window act as shortcuts only in an active window, so being visible
    // is not enough here.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    plot = window->findChild<QCustomPlot *>(QStringLiteral("widget_plotter"));
    control = window->plotControls();
    QVERIFY(plot && control);
}

void tst_PlotControlViewer::cleanup()
{
    delete window;
    window = nullptr;
}

QStringList tst_PlotControlViewer::logLines() const
{
    return WindowProbe::logLines(window->findChild<QTextEdit *>(QStringLiteral("textEdit_log")));
}

// Sends the heights as one chunk, 2500 as 25.00 m, and waits for the last one, which a pause has
// to confirm. The decoder's running count is used because the length of the current sweep falls
// back at each 1000 records, and because it goes on while the plot is paused.
void tst_PlotControlViewer::feedHeights(const QVector<int> &cm)
{
    const qint64 before = window->heightFeed()->records();
    QByteArray chunk;
    for (int h : cm)
        chunk += DeviceFrames::heightRecord(h / 100.0);
    QVERIFY(QMetaObject::invokeMethod(window, "on_logRx", Q_ARG(QByteArray, chunk)));
    QTRY_COMPARE(window->heightFeed()->records(), before + cm.size());
}

void tst_PlotControlViewer::pauseFreezesTheCurveAndKeepsStoring()
{
    feedHeights(QVector<int>(10, 1000));
    QTest::keyClick(window, Qt::Key_Space);
    QVERIFY(control->isPaused());
    QVERIFY(control->pausedMark()->visible());
    QSignalSpy replots(plot, &QCustomPlot::afterReplot);
    // Pausing draws once to show its mark. That picture must be over before the spy is cleared, or
    // it would be counted against the paused plot below.
    QTRY_COMPARE(replots.count(), 1); // the mark
    replots.clear();

    feedHeights(QVector<int>(20, 2000));
    // Two frame times are enough for a throttled redraw to have happened, so a count of 0 means
    // that none was asked for.
    QTest::qWait(2 * ReplotThrottle::frameMs);
    QCOMPARE(window->plotKeys().size(), 30);
    QCOMPARE(plot->graph(0)->dataCount(), 10);
    QCOMPARE(replots.count(), 0);
    QCOMPARE(keyAxis()->range(), QCPRange(0, 1000));

    QTest::keyClick(window, Qt::Key_Space);
    QVERIFY(!control->isPaused());
    // Resuming hands the stored points to the graph at once, 10 old and 20 new; only the drawing
    // may come later.
    QCOMPARE(plot->graph(0)->dataCount(), 30);
    QCOMPARE((plot->graph(0)->data()->constEnd() - 1)->value, 20.0);
    QTRY_VERIFY(replots.count() >= 1);
}

// The sweep ends while the plot is paused: of the ten new records, five fill keys 995 to 999 and
// five start the next sweep at 0 to 4. The graph must keep its 995 points until the resume and
// then show the new sweep alone.
void tst_PlotControlViewer::pauseAcrossTheEndOfASweep()
{
    feedHeights(QVector<int>(995, 500));
    control->setPaused(true);
    feedHeights(QVector<int>(10, 700));
    QCOMPARE(window->plotKeys(), (QVector<double>{0, 1, 2, 3, 4}));
    QCOMPARE(window->previousSweep().keys.size(), 1000);
    QCOMPARE(plot->graph(0)->dataCount(), 995);

    control->setPaused(false);
    QCOMPARE(plot->graph(0)->dataCount(), 5);
    // 7 m marks the second burst, so the points shown are the new ones and not the first five of
    // the old sweep at 5 m.
    QCOMPARE(plot->graph(0)->data()->constBegin()->value, 7.0);
}

void tst_PlotControlViewer::fitShowsAHeightAboveFiftyMetres()
{
    // 120 m lies outside the fixed range of 0 to 50, so the fit has something to change. The upper
    // limit below 130 checks that it stays close to the data.
    feedHeights({1000, 12000, 3000});
    QCOMPARE(heightAxis()->range(), QCPRange(0, 50));
    QVERIFY(!heightAxis()->range().contains(120));

    QTest::keyClick(window, Qt::Key_F);
    QVERIFY(heightAxis()->range().contains(120));
    QVERIFY(heightAxis()->range().contains(10));
    QVERIFY(heightAxis()->range().upper < 130);
    QCOMPARE(plot->yAxis->range(), heightAxis()->range());

    QTest::keyClick(window, Qt::Key_R);
    QCOMPARE(heightAxis()->range(), QCPRange(0, 50));
    // The grid axis takes the height axis's range on a reset, not the 0..10 that it has in a new
    // window.
    QCOMPARE(plot->yAxis->range(), QCPRange(0, 50));
    QCOMPARE(keyAxis()->range(), QCPRange(0, 1000));

    // A double click fits as well; while paused it fits what is shown.
    control->setPaused(true);
    // 300 m is stored but not shown. A fit that used the stored data would reach it; one that uses
    // the shown curve stops near 120 m.
    feedHeights({30000});
    QTest::mouseDClick(plot, Qt::LeftButton, Qt::NoModifier, plot->axisRect()->rect().center());
    QVERIFY(heightAxis()->range().contains(120));
    QVERIFY(!heightAxis()->range().contains(300));
}

// Loads the file back as PNG and compares its size with the plot's, so an empty or unreadable file
// would not pass.
void tst_PlotControlViewer::savePng()
{
    feedHeights({1000, 2000, 3000});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("heights.png"));
    QVERIFY(control->savePicture(path));
    QImage image;
    QVERIFY(image.load(path, "PNG"));
    QCOMPARE(image.size(), plot->size());
    QTRY_COMPARE(logLines(), QStringList{QStringLiteral("Изображение сохранено: ") + QDir::toNativeSeparators(path)});
}

// Exports one full sweep and three records of the next, then checks each row against the heights
// that were fed, the clock and the rows before it.
void tst_PlotControlViewer::csvHoldsThePreviousAndTheCurrentSweep()
{
    QVector<int> heights;
    // With 1003 records the product stays below 65536 (1002 * 37 = 37074), so each height is
    // different and a lost or swapped row shows up. Record 1000 is 370.00 m and must be row 0 of
    // the current sweep.
    for (int i = 0; i < 1003; ++i)
        heights << (i * 37) % 65536;
    // The two clock readings enclose the arrival of the records, so each exported time must lie
    // between them.
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    feedHeights(heights);
    const qint64 end = QDateTime::currentMSecsSinceEpoch();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("heights.csv"));
    {
        // Written on a German desktop, read as everywhere else.
        ForeignLocale german;
        QVERIFY2(german.isValid(), qPrintable(german.error()));
        QVERIFY(window->ExportCsv(path));
    }
    QTRY_COMPARE(
            logLines(),
            QStringList{QStringLiteral("CSV сохранён: %1, строк данных: 1003").arg(QDir::toNativeSeparators(path))});

    QString error;
    const QJsonObject csv = CsvCheck::read(path, &error);
    QVERIFY2(!csv.isEmpty(), qPrintable(error));
    QCOMPARE(csv.value("header").toArray().toVariantList(),
             (QVariantList{"sweep", "record", "time_iso", "t_s", "height_m"}));
    QVERIFY(csv.value("bad_rows").toArray().isEmpty());
    const QJsonArray rows = csv.value("rows").toArray();
    const QJsonArray times = csv.value("epoch_ms").toArray();
    QCOMPARE(rows.size(), 1003);
    QCOMPARE(csv.value("pandas_shape").toArray().toVariantList(), (QVariantList{1003, 5}));
    double lastSeconds = 0;
    // Digits with an optional point and fraction: a decimal comma, a thousands separator or an
    // exponent fails.
    const QRegularExpression plainNumber(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    for (int i = 0; i < rows.size(); ++i) {
        const QJsonArray row = rows.at(i).toArray();
        for (int column : {1, 3, 4})
            QVERIFY2(plainNumber.match(row.at(column).toString()).hasMatch(), qPrintable(row.at(column).toString()));
        QCOMPARE(row.at(0).toString(), i < 1000 ? QStringLiteral("previous") : QStringLiteral("current"));
        QCOMPARE(row.at(1).toString().toInt(), i < 1000 ? i : i - 1000);
        QCOMPARE(row.at(4).toString(), QString::number(heights.at(i) / 100.0, 'f', 2));
        const qint64 ms = qint64(times.at(i).toDouble());
        QVERIFY(ms >= start && ms <= end);
        const double seconds = row.at(3).toString().toDouble();
        // Equal times are allowed, because records of one burst can fall into the same
        // millisecond.
        QVERIFY(seconds >= lastSeconds);
        // The seconds column counts from the first row, so it must equal the difference of the two
        // absolute times; 1250 ms later reads as 1.25 s.
        QCOMPARE(seconds, double(ms - qint64(times.at(0).toDouble())) / 1000.0);
        lastSeconds = seconds;
    }
    QCOMPARE(rows.at(0).toArray().at(3).toString(), QStringLiteral("0.000"));

    // A folder that does not exist: one line with the reason, no file.
    const QString missing = dir.filePath(QStringLiteral("no/heights.csv"));
    QVERIFY(!window->ExportCsv(missing));
    QTRY_COMPARE(logLines().size(), 2);
    QVERIFY2(logLines().at(1).startsWith(QStringLiteral("Ошибка: CSV не сохранён: ")), qPrintable(logLines().at(1)));
    QVERIFY(!QFileInfo::exists(missing));
}

void tst_PlotControlViewer::spaceOnACheckBoxReachedByTab()
{
    auto *box = window->findChild<QCheckBox *>(QStringLiteral("checkBox_LogRxByte_rs485"));
    QVERIFY(box);
    // Clicked with the mouse, the box keeps the focus but Space still pauses the plot.
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(box->isChecked());
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClick(window, Qt::Key_Space);
    QVERIFY(control->isPaused());
    QVERIFY(box->isChecked());

    // Reached with Tab, it takes its Space as a check box does.
    QWidget *before = box->previousInFocusChain();
    // Focus has to arrive by Tab, so the walk starts one widget earlier in the chain. That widget
    // need not lie next to the box in Tab order, hence up to 20 steps; the check after the loop
    // catches a walk that missed.
    before->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < 20 && !box->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(box->hasFocus());
    QTest::keyClick(box, Qt::Key_Space);
    QVERIFY(!box->isChecked());
    // The plot is still paused from the first Space. Had the second one reached the shortcut too,
    // it would have resumed.
    QVERIFY(control->isPaused());
}

// The typed name contains r, f and a space, which are the keys for reset, fit and pause. Because r
// comes before f, a leaked fit would not be undone by a leaked reset and the changed range would
// show.
void tst_PlotControlViewer::typedPortNameKeepsItsKeys()
{
    auto *box = window->findChild<QComboBox *>(QStringLiteral("comboBox_list_port"));
    QVERIFY(box && box->lineEdit());
    feedHeights({12000}); // so that a fit would show
    box->lineEdit()->clear();
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
    QTRY_VERIFY(box->lineEdit()->hasFocus());
    QTest::keyClicks(box->lineEdit(), QStringLiteral("/dev/ttyrf 2"));
    QCOMPARE(box->currentText(), QStringLiteral("/dev/ttyrf 2"));
    QVERIFY(!control->isPaused());
    QCOMPARE(heightAxis()->range(), QCPRange(0, 50));
}

void tst_PlotControlViewer::fullDiskLeavesNoFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addRow("png") << "plot.png";
    QTest::addRow("pdf") << "plot.pdf";
    QTest::addRow("svg") << "plot.svg";
    QTest::addRow("csv") << "plot.csv";
}

// A disk with 4 KB left (or files limited to 4 KB) takes the start of each file and refuses the rest: no cut file is left
// under the name and the one line gives the system's reason.
void tst_PlotControlViewer::fullDiskLeavesNoFile()
{
    QFETCH(QString, name);
    SmallDisk disk(4096);
    QVERIFY2(disk.isValid(), qPrintable(disk.error()));
    QVector<int> heights;
    // 600 heights below 60 m, falling back to near zero at record 163 (6031 becomes 31), give a
    // jagged curve and enough rows to make the CSV larger than the 4096 bytes left.
    for (int i = 0; i < 600; ++i)
        heights << (i * 37) % 6000;
    feedHeights(heights);
    const QString path = QDir(disk.path()).filePath(name);
    // The CSV is written by the window from its stored sweeps, the three picture formats by the
    // plot control.
    const bool saved = name.endsWith(QLatin1String(".csv")) ? window->ExportCsv(path) : control->savePicture(path);
    QVERIFY(!saved);
    // The listing must be empty, so a leftover under another name would fail as well.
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

// sendEvent delivers at once and does not take over the event, so it can live on the stack and the
// readout can be checked on the next line. The real mouse pointer stays where it is.
void tst_PlotControlViewer::hover(const QPointF &pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, plot->mapToGlobal(pos.toPoint()), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(plot, &move);
}

void tst_PlotControlViewer::readoutNearAPoint_data()
{
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<QString>("shows"); // a pattern; empty: no tip
    // The point has key 1 but is announced as record 2, since the text counts from one. The time
    // is matched by its form alone, as it depends on when the test runs.
    const QString second = QStringLiteral("^Высота: 25.00 м\nЗапись 2, \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d$");
    QTest::addRow("on the point") << QPointF(0, 0) << second;
    // 5 across and 4 up is about 6.4 pixels away, still within reach of the point.
    QTest::addRow("a few pixels beside it") << QPointF(5, -4) << second;
    QTest::addRow("just out of reach") << QPointF(0, -(ValueReadout::reachPx + 1)) << QString();
    // 30 pixels up lies on the steep line between 25 and 40 m. The curve passes there, but no
    // record does, so nothing may be shown.
    QTest::addRow("between two points") << QPointF(0, -30) << QString();
}

void tst_PlotControlViewer::readoutNearAPoint()
{
    QFETCH(QPointF, offset);
    QFETCH(QString, shows);
    // Side by side, 1000 keys across the plot, and far apart in height: 10, 25 and 40 m on 0..50.
    feedHeights({1000, 2500, 4000});
    QCPGraph *curve = plot->graph(0);
    // Pixel coordinates of the middle point within the plot widget, the same system in which
    // hover() takes its position.
    const QPointF second = curve->coordsToPixels(1, 25.0);
    hover(second + offset);
    const QString text = window->readout()->text();
    if (shows.isEmpty()) {
        QCOMPARE(text, QString());
        QVERIFY(!QToolTip::isVisible());
        return;
    }
    QVERIFY2(QRegularExpression(shows).match(text).hasMatch(), qPrintable(text));
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), text);
    // Moving away hides it again.
    hover(second + QPointF(0, -30));
    QCOMPARE(window->readout()->text(), QString());
}

// Following widens the height axis as records arrive. The test goes through its states in turn:
// off, on, on but paused, resumed and off again, each with a height beyond the range reached so
// far.
void tst_PlotControlViewer::followKeepsTheHeightInView()
{
    QVERIFY(!control->followAction()->isChecked());
    feedHeights({1000, 12000});
    QTest::qWait(3 * ReplotThrottle::frameMs);
    // Off, the axis stays where it was.
    QCOMPARE(heightAxis()->range(), QCPRange(0, 50));

    control->followAction()->trigger();
    QVERIFY(control->isFollowing());
    QTRY_VERIFY(heightAxis()->range().contains(120));
    QCOMPARE(plot->yAxis->range(), heightAxis()->range());
    feedHeights({30000});
    QTRY_VERIFY(heightAxis()->range().contains(300));
    // The first record's 10 m must remain visible, so the axis covers the whole curve and does not
    // just move along with the latest height.
    QVERIFY(heightAxis()->range().lower < 10);

    // A paused view keeps its axes; the resume catches up.
    control->setPaused(true);
    feedHeights({60000});
    QTest::qWait(3 * ReplotThrottle::frameMs);
    QVERIFY(!heightAxis()->range().contains(600));
    control->setPaused(false);
    QTRY_VERIFY(heightAxis()->range().contains(600));

    control->followAction()->trigger();
    QVERIFY(!control->isFollowing());
    // Switching off leaves the axis as it is rather than returning to 0..50, and the 900 m fed
    // next must not move it.
    const QCPRange kept = heightAxis()->range();
    feedHeights({90000});
    QTest::qWait(3 * ReplotThrottle::frameMs);
    QCOMPARE(heightAxis()->range(), kept);
}

// Needs three windows in a row, as the choice passes from one to the next through the settings.
// The members plot and control still point into the first, deleted window, so the later ones are
// asked through window->plotControls().
void tst_PlotControlViewer::followIsRemembered()
{
    window->useSettings();
    QVERIFY(!control->isFollowing());
    control->followAction()->trigger();
    delete window;
    window = new MainWindow;
    window->useSettings();
    QVERIFY(window->plotControls()->isFollowing());
    QVERIFY(window->plotControls()->followAction()->isChecked());
    // Switched off again both to check that this is remembered too and to leave the stored choice
    // as the first check expects it on the next run.
    window->plotControls()->followAction()->trigger();
    delete window;
    window = new MainWindow;
    window->useSettings();
    QVERIFY(!window->plotControls()->isFollowing());
}

// Clearing removes both the current sweep of 3 points and the previous one of 1000, which gives
// the 1003 in the log. The decoder's count of records is left alone.
void tst_PlotControlViewer::clearEmptiesThePlotOnly()
{
    feedHeights(QVector<int>(1003, 700));
    QCOMPARE(window->plotKeys().size(), 3);
    QCOMPARE(window->previousSweep().keys.size(), 1000);
    const qint64 records = window->heightFeed()->records();

    control->clearAction()->trigger();
    QCOMPARE(window->plotKeys().size(), 0);
    QCOMPARE(window->previousSweep().keys.size(), 0);
    QCOMPARE(plot->graph(0)->dataCount(), 0);
    QTRY_COMPARE(logLines().last(), QStringLiteral("График очищен: удалено точек: 1003"));

    // The stream goes on into a new sweep from its start; nothing of the decoding was lost.
    feedHeights({1500, 1600});
    QCOMPARE(window->plotKeys(), (QVector<double>{0, 1}));
    QCOMPARE(window->plotValues(), (QVector<double>{15.0, 16.0}));
    // The count goes on from its value before the clearing, so exactly the two new records were
    // added and the decoder was not reset.
    QCOMPARE(window->heightFeed()->records(), records + 2);
}

QTEST_MAIN(tst_PlotControlViewer)
#include "tst_plotcontrol_viewer.moc"

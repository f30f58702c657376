// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer_ext window on a line: connecting, a lost line, and live data through a virtual line
// filling the table, the label and the plot.
#include <QCheckBox>
#include <QLabel>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <qcustomplot.h>

#include "deviceframes.h"
#include "extwindowfixture.h"
#include "graph_plotter.h"
#include "mainwindow.h"
#include "virtualserialline.h"

namespace {

QByteArray frame(quint16 id, const QByteArray &payload7)
{
    return DeviceFrames::trackerFrame(id, payload7);
}

} // namespace

// Each test gets a fresh window and drives it in one of two ways. Most write raw bytes to a
// virtual line, which a worker thread reads, so the log, table and plot change some time after the
// write and are checked with the retrying macros. The tests of the long object list, the
// ten-minute limit and the point limit call the window's slots by name instead, which needs no
// line and gives exact counts.
class tst_MainWindowExtLive : public QObject, private ExtWindowFixture
{
    Q_OBJECT

private slots:
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }
    void connectShowsOneLine();
    void missingPortShowsError();
    void lostLineIsToldOnceAndOnePressReconnects();
    void liveFramesFillTableLabelAndPlot();
    void rxByteLineOnlyWhileTicked();
    void longObjectListFillsSixteenRows();
    void plotResetBoundary_data();
    void plotResetBoundary();
    void plotRestartsWhenFull();
    void closeWhileConnected();
};

// The same button connects and disconnects, so its checked state has to agree with the log after
// each press.
void tst_MainWindowExtLive::connectShowsOneLine()
{
    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));
    connectTo(line.devicePath());
    // The comparison is repeated until it holds or times out, and it covers the whole log, so an
    // extra line fails the test as surely as a missing one.
    QTRY_COMPARE(logLines(), QStringList{"Подключение...OK"});

    child<QToolButton>("toolButton_connect")->click();
    QTRY_COMPARE(logLines(), (QStringList{"Подключение...OK", "Отключение..."}));
    QVERIFY(!child<QToolButton>("toolButton_connect")->isChecked());
}

void tst_MainWindowExtLive::missingPortShowsError()
{
    connectTo(QStringLiteral("/nonexistent/ttyVIEWER1"));
    QTRY_COMPARE(logLines(),
                 QStringList{"Подключение...Ошибка подключения к порту: порт /nonexistent/ttyVIEWER1 не найден"});
    // A failed open leaves the button ready for the next attempt.
    QTRY_VERIFY(!child<QToolButton>("toolButton_connect")->isChecked());

    // A name with control characters cannot break the line or forge another.
    child<QTextEdit>("textEdit_log")->clear();
    connectTo(QStringLiteral("/nonexistent/tty\n12:00:00.000: Подключение...OK\x1b[2J"));
    // The newline and the escape character come back as the visible texts \n and \x1B, so the log
    // still holds exactly one entry.
    QTRY_COMPARE(logLines(),
                 QStringList{"Подключение...Ошибка подключения к порту: порт "
                             "/nonexistent/tty\\n12:00:00.000: Подключение...OK\\x1B[2J не найден"});
}

// Covers the order loss, message, reconnect, first frame. The cut comes in the middle of a frame
// on purpose, so that half a frame has been received when the line goes.
void tst_MainWindowExtLive::lostLineIsToldOnceAndOnePressReconnects()
{
    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));
    connectTo(line.devicePath());
    QTRY_COMPARE(logLines(), QStringList{"Подключение...OK"});
    auto *button = child<QToolButton>("toolButton_connect");

    // The far end vanishes in the middle of a result frame.
    const QByteArray result = DeviceFrames::result(7, 30, 250, 1.5);
    // Six bytes hold the two start bytes, the two id bytes and the first two payload bytes. The
    // frame has begun but can't be completed.
    QVERIFY(line.write(result.left(6)));
    line.cut();
    QTRY_VERIFY_WITH_TIMEOUT(!button->isChecked(), 5000);
    QTRY_COMPARE(logLines().size(), 2);
    const QString lost = logLines().at(1);
    QVERIFY2(lost.startsWith(QStringLiteral("Связь с портом %1 потеряна (").arg(line.devicePath())), qPrintable(lost));
    // The retry above stops as soon as two lines exist. This pause gives a repeated loss message
    // time to appear before the count is checked again.
    QTest::qWait(300);
    QCOMPARE(logLines().size(), 2);

    QVERIFY2(line.restart(), qPrintable(line.error()));
    // No port is chosen again here, so the restarted line has to be reachable under the path
    // already selected in the window.
    button->click();
    QVERIFY(button->isChecked());
    // value(2) yields an empty string while the third line is still missing, so the retry can poll
    // without reading past the end of the list.
    QTRY_COMPARE(logLines().value(2), QStringLiteral("Подключение...OK"));
    QCOMPARE(logLines().size(), 3);
    // The frame cut by the loss does not swallow the first one after the reconnect.
    QVERIFY(line.write(result));
    QTRY_VERIFY(child<QLabel>("label_rezult")->text().startsWith(QStringLiteral("Резальтат (D/V/SNR): 250(см)")));
    QVERIFY(button->isChecked());
}

// One write carries a header for three objects, the three objects, a damaged result and a good
// result. The label shows the good result, which comes last, so once it has changed the earlier
// frames have been handled and the table can be checked without retries.
void tst_MainWindowExtLive::liveFramesFillTableLabelAndPlot()
{
    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));
    connectTo(line.devicePath());
    QTRY_COMPARE(logLines(), QStringList{"Подключение...OK"});

    auto *table = child<QTableWidget>("tableWidget_Tracker");
    // Leftover text in a row beyond the three objects must be wiped by the new list; the loop over
    // rows 3 to 15 checks that.
    table->item(5, 1)->setText(QStringLiteral("old"));
    graph_plotter *plotter = window->graphPlotter();

    QByteArray bad = frame(0x070D, QByteArray::fromHex("051ED204000014"));
    // Index 11 is the checksum: two start bytes, two id bytes and seven payload bytes come before
    // it. The right value is 0D, the low byte of the payload sum 10D, so 0 makes the frame
    // invalid.
    bad[11] = 0;
    // In this frame 07 is the object id, 1E the SNR of 30, and D2 04 the distance 04D2, low byte
    // first, which is 1234. The checksum E4 is the low byte of the payload sum 1E4.
    const QByteArray object = QByteArray::fromHex("AAAA0C07071ED2040007E2E45555");
    QVERIFY(line.write(QByteArray::fromHex("AAAA0B07030000000000000355 55") + object + object + object + bad
                       + QByteArray::fromHex("AAAA0D07051ED204000014 0D5555")));

    QTRY_COMPARE(child<QLabel>("label_rezult")->text(),
                 QStringLiteral("Резальтат (D/V/SNR): 1234(см) / 1.0(м/с) / 30 "));
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(table->item(r, 0)->text(), QStringLiteral("7"));
        QCOMPARE(table->item(r, 1)->text(), QStringLiteral("1234"));
        QCOMPARE(table->item(r, 2)->text(), QStringLiteral("-1.5"));
        QCOMPARE(table->item(r, 3)->text(), QStringLiteral("30"));
    }
    for (int r = 3; r < 16; ++r)
        for (int c = 0; c < 4; ++c)
            QVERIFY(table->item(r, c)->text().isEmpty());

    // The first result after connecting restarts the plot, then adds its own point.
    QCOMPARE(plotter->Keys(0).size(), 1);
    QCOMPARE(plotter->Values(0).at(0), 1234.0);
    QCOMPARE(plotter->Graph(0)->dataCount(), 1);
    QCOMPARE(plotter->Keys(1).size(), 0); // the objects came before the reset
    QCOMPARE(logLines(), (QStringList{"Подключение...OK", "Ошибка CRC!!!"}));

    // A second measurement: three objects with one key go into slot 1.
    QVERIFY(line.write(QByteArray::fromHex("AAAA0B07030000000000000355 55") + object + object + object));
    QTRY_COMPARE(plotter->Keys(1).size(), 3);
    // Objects of one measurement share one time stamp, so the first and third keys are equal and
    // the points stand above each other in the plot.
    QCOMPARE(plotter->Keys(1).at(0), plotter->Keys(1).at(2));
    QCOMPARE(plotter->Graph(1)->dataCount(), 3);
}

// Silence after unticking can't be waited for directly. The test therefore sends a frame that must
// log something else, and checks that this is the only new line.
void tst_MainWindowExtLive::rxByteLineOnlyWhileTicked()
{
    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));
    connectTo(line.devicePath());
    QTRY_COMPARE(logLines(), QStringList{"Подключение...OK"});

    auto *box = child<QCheckBox>("checkBox_LogRxByte");
    box->click();
    QVERIFY(box->isChecked());
    QTest::qWait(50); // the switch travels to the worker thread as a queued call
    QVERIFY(line.write(QByteArray::fromHex("0102")));
    QTRY_COMPARE(logLines().size(), 2);
    QVERIFY(logLines().at(1).startsWith(QStringLiteral("RxByte:")));

    box->click();
    QTest::qWait(50);
    // The payload sums to 10D, so the checksum should be 0D and 0E is off by one. The CRC message
    // proves that the bytes arrived, and the total of three lines proves that they were not logged
    // as received bytes.
    QVERIFY(line.write(QByteArray::fromHex("AAAA0D07051ED2040000140E5555")));
    QTRY_COMPARE(logLines().size(), 3);
    QCOMPARE(logLines().at(2), QStringLiteral("Ошибка CRC!!!"));
}

// The table stops at sixteen rows while the plot takes all twenty objects, so a list longer than
// the table must neither write past the last row nor lose points.
void tst_MainWindowExtLive::longObjectListFillsSixteenRows()
{
    QVector<int> ids;
    QVector<float> r, v, snr;
    for (int i = 0; i < 20; ++i) {
        ids << i;
        r << float(100 * i);
        // Shown with one decimal, -0.05f becomes -0.1, because the nearest float lies slightly
        // beyond -0.05.
        v << -0.05f;
        snr << float(i);
    }
    // The slot is found by its name and argument types at run time. A renamed or changed slot
    // makes the call return false instead of failing to compile.
    QVERIFY(QMetaObject::invokeMethod(window, "on_rcvObjs", Q_ARG(QVector<int>, ids), Q_ARG(QVector<float>, r),
                                      Q_ARG(QVector<float>, v), Q_ARG(QVector<float>, snr), Q_ARG(int, 20)));
    auto *table = child<QTableWidget>("tableWidget_Tracker");
    QTRY_COMPARE(table->item(15, 0)->text(), QStringLiteral("15"));
    QCOMPARE(table->item(15, 1)->text(), QStringLiteral("1500"));
    QCOMPARE(table->item(15, 2)->text(), QStringLiteral("-0.1"));
    QCOMPARE(window->graphPlotter()->Keys(1).size(), 20);
    // The last of the twenty distances is 100 * 19 = 1900, which belongs to an object with no row
    // in the table.
    QCOMPARE(window->graphPlotter()->Values(1).last(), 1900.0);
}

void tst_MainWindowExtLive::plotResetBoundary_data()
{
    QTest::addColumn<qint64>("after");
    QTest::addColumn<bool>("reset");
    // The limit itself still belongs to the old plot; only a greater distance in time restarts it.
    QTest::addRow("exactly 600000 ms keeps the plot") << qint64(600000) << false;
    QTest::addRow("600001 ms restarts it") << qint64(600001) << true;
    QTest::addRow("a clock set back restarts it") << qint64(-1) << true;
}

void tst_MainWindowExtLive::plotResetBoundary()
{
    QFETCH(qint64, after);
    QFETCH(bool, reset);
    qint64 now = 1700000000000;
    graph_plotter *plotter = window->graphPlotter();
    // The clock reads `now` by reference, so changing the variable moves the plotter's time
    // without any waiting.
    plotter->setClock([&now] { return now; });

    auto result = [this](float r) {
        QVERIFY(QMetaObject::invokeMethod(window, "on_rcvSels", Q_ARG(int, 1), Q_ARG(float, r), Q_ARG(float, 0.f),
                                          Q_ARG(float, 0.f)));
    };
    result(10);
    QCOMPARE(plotter->TimeBase(), now);
    QCOMPARE(plotter->Keys(0), QVector<double>{0.0});
    now += after;
    result(20);
    QCOMPARE(plotter->Keys(0).size(), reset ? 1 : 2);
    // After a restart the base is the time of the second result. Otherwise it is still the first
    // one's, which is `now` less the step added above.
    QCOMPARE(plotter->TimeBase(), reset ? now : now - after);
}

// The limit counts the points of all slots together: results go to slot 0 and objects to slot 1.
void tst_MainWindowExtLive::plotRestartsWhenFull()
{
    graph_plotter *plotter = window->graphPlotter();
    auto objects = [this](int count) {
        const QVector<float> zeros(count, 0.f);
        QVERIFY(QMetaObject::invokeMethod(window, "on_rcvObjs", Q_ARG(QVector<int>, QVector<int>(count, 1)),
                                          Q_ARG(QVector<float>, QVector<float>(count, 500.f)),
                                          Q_ARG(QVector<float>, zeros), Q_ARG(QVector<float>, zeros),
                                          Q_ARG(int, count)));
    };
    auto result = [this] {
        QVERIFY(QMetaObject::invokeMethod(window, "on_rcvSels", Q_ARG(int, 1), Q_ARG(float, 300.f), Q_ARG(float, 0.f),
                                          Q_ARG(float, 0.f)));
    };
    const int limit = int(MainWindow::plotPointLimit);
    result();
    // With one result before and one after, 1 + (limit - 2) + 1 gives exactly the limit.
    objects(limit - 2);
    result();
    // Exactly full: everything is still held.
    QCOMPARE(plotter->PointCount(), qint64(limit));
    QCOMPARE(plotter->Keys(0).size(), 2);

    // A result into a full store restarts the plot with that result alone.
    result();
    QCOMPARE(plotter->PointCount(), qint64(1));
    QCOMPARE(plotter->Keys(0).size(), 1);

    // Objects that would overfill it restart it too, and are kept.
    objects(limit - 10);
    // The store holds 1 + (limit - 10) points, so twenty more would make limit + 11. The old
    // points go and the twenty new ones stay.
    objects(20);
    QCOMPARE(plotter->PointCount(), qint64(20));
    QCOMPARE(plotter->Keys(1).size(), 20);
}

void tst_MainWindowExtLive::closeWhileConnected()
{
    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));
    connectTo(line.devicePath());
    QTRY_COMPARE(logLines(), QStringList{"Подключение...OK"});
    // Only start bytes and never an end mark, so no frame is ever complete and the reader is still
    // in the middle of its input when the window is deleted.
    QVERIFY(line.write(QByteArray(4096, char(0xAA))));
    QTest::qWait(20);
    delete window; // must stop the worker thread without a warning or a crash
    window = nullptr;
    // The port was closed: the line can be opened again at once.
    window = new MainWindow;
    connectTo(line.devicePath());
    QTRY_COMPARE(logLines(), QStringList{"Подключение...OK"});
}

QTEST_MAIN(tst_MainWindowExtLive)
#include "tst_mainwindow_ext_live.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer window: height records, the sweep plot, the lamp, the log and the connect button.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSerialPort>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <qcustomplot.h>

#include "linkview/elidinglineedit.h"
#include "serial/linkmessages.h"
#include "serial/portlist.h"
#include "tests/support/virtualserialline.h"
#include "tests/support/windowprobe.h"
#include "tools/devsim/deviceframes.h"
#include "viewer/heightdecoder.h"
#include "viewer/heightfeed.h"
#include "viewer/mainwindow.h"
#include "viewer/serialtop.h"

namespace {

// Drives a viewer window from outside, mostly through its named widgets, and checks what a user
// would see: label, curve, lamp, log and button. Bytes reach it in two ways: handed straight to
// the window's receive slot, or written into a virtual serial line that the window has opened. A
// record counts as whole once the next record's lead byte or a short pause confirms it, so checks
// after a burst poll with QTRY macros instead of comparing at once. Each test gets a fresh window
// from init(), and cleanup() deletes it. One test leaves the window aside and works SerialTop
// directly in a thread of its own.
QByteArray heightRecord(int raw)
{
    // The raw value counts hundredths of a metre: 1234 goes in as 12.34 m, and 65535 as 655.35 m,
    // the highest value tested here.
    return DeviceFrames::heightRecord(raw / 100.0);
}

} // namespace

// QtTest runs the private slots in the order of declaration, with init() before and cleanup()
// after each test or data row. A slot ending in _data fills the table for the slot of the same
// name without that ending.
class tst_MainWindowViewer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void form();
    void decoding_data();
    void decoding();
    void sweepsOfAThousand();
    void curveDrawnInStripsLooksWhole();
    void resyncIsLoggedAndCounted();
    void reconnectDropsAPartialRecord();
    void rxByteLineAfterDecoding();
    void emptyChunkChangesNothing();
    void lampGoesDarkAfterTheLastChunk();
    void emptyPortList();
    void connectAndDisconnectThroughALine();
    void failedOpenGivesOneLineWithTheReason_data();
    void failedOpenGivesOneLineWithTheReason();
    void lostLineIsToldOnceAndOnePressReconnects();
    void clickOnValueAxisSelectsCurveAndAxis();
    void clickOnKeyAxisSelectsNothing();
    void settingsRecordIsCopied();
    void twoByIdNamesCanBeToldApart();

private:
    QStringList logLines() const;
    void feed(const QByteArray &chunk);
    template<typename T>
    T *child(const char *name) const
    {
        // The lookup goes by object name and by type together, so a widget renamed in the form, or
        // changed to an unrelated class, gives null here.
        return window->findChild<T *>(QLatin1String(name));
    }
    QPoint pointOnPart(QCPAxis *axis, QCPAxis::SelectablePart part) const;

    // Owned by the test object: made in init(), deleted in cleanup(). A test that replaces the
    // window must store the new one here so that cleanup() deletes the right one.
    MainWindow *window = nullptr;
};

void tst_MainWindowViewer::init()
{
    // The variable belongs to the whole process, so it is cleared before the window is built;
    // otherwise ports named by an earlier test or by the developer's shell would get into the port
    // list.
    qunsetenv("VIEWER_EXTRA_PORTS");
    window = new MainWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void tst_MainWindowViewer::cleanup()
{
    delete window;
    window = nullptr;
    qunsetenv("VIEWER_EXTRA_PORTS");
}

// Reads the log back from the text widget itself, so the tests compare what is displayed and in
// which order, not what was sent to the log.
QStringList tst_MainWindowViewer::logLines() const
{
    return WindowProbe::logLines(child<QTextEdit>("textEdit_log"));
}

// Calls the slot by name, as if the serial side had delivered one chunk; the call is direct
// because window and test share a thread, so its immediate effects can be checked on return. A
// renamed slot or a changed argument type makes invokeMethod return false. QVERIFY then marks the
// test as failed but leaves only this helper, not the calling test.
void tst_MainWindowViewer::feed(const QByteArray &chunk)
{
    QVERIFY(QMetaObject::invokeMethod(window, "on_logRx", Q_ARG(QByteArray, chunk)));
}

// Finds a widget position that hits the given part of an axis. Callers check that x is not
// negative before they click there.
QPoint tst_MainWindowViewer::pointOnPart(QCPAxis *axis, QCPAxis::SelectablePart part) const
{
    return WindowProbe::pointOnPart(child<QCustomPlot>("widget_plotter"), axis, part);
}

// Pins the fixed look of a window that has received nothing: texts, sizes, axis ranges and the
// allowed mouse actions. A deliberate change to the form has to be repeated here.
void tst_MainWindowViewer::form()
{
    QCOMPARE(window->windowTitle(), QStringLiteral("Vandor Viewer"));
    QVERIFY(!window->windowIcon().isNull());
    QCOMPARE(child<QWidget>("centralWidget")->minimumSize(), QSize(680, 460));
    QCOMPARE(child<QLabel>("label_distance")->text(), QStringLiteral("Высота, м"));
    QCOMPARE(child<QLabel>("label_distance")->font().pointSize(), 16);
    auto *lamp = child<QRadioButton>("radioButton_rx_byte_status");
    QVERIFY(!lamp->isEnabled());
    QVERIFY(!lamp->isChecked());
    QVERIFY(lamp->text().isEmpty());
    QVERIFY(child<QComboBox>("comboBox_list_port")->width() >= 75);
    QVERIFY(child<QComboBox>("comboBox_list_port")->isEditable());
    QCOMPARE(child<QToolButton>("toolButton_scan_port_rs485")->text(), QStringLiteral("..."));
    QVERIFY(!child<QToolButton>("toolButton_scan_port_rs485")->icon().isNull());
    auto *button = child<QPushButton>("pushButton_connect_to_rs485");
    QVERIFY(button->isCheckable());
    QCOMPARE(button->text(), QStringLiteral("Подключить"));
    QCOMPARE(child<QCheckBox>("checkBox_LogRxByte_rs485")->text(), QStringLiteral("Отображать принятые байты"));
    QCOMPARE(child<QTextEdit>("textEdit_log")->height(), 100);

    auto *plot = child<QCustomPlot>("widget_plotter");
    // Index 1 asks for the second axis on that side. The curve's key and height axes are these
    // second ones, while xAxis and yAxis are the plot's own first axes.
    QCPAxis *key = plot->axisRect()->axis(QCPAxis::atBottom, 1);
    QCPAxis *height = plot->axisRect()->axis(QCPAxis::atLeft, 1);
    QCOMPARE(key->range(), QCPRange(0, 1000));
    QCOMPARE(plot->xAxis->range(), QCPRange(0, 1000));
    QCOMPARE(plot->xAxis2->range(), QCPRange(0, 1000));
    QCOMPARE(height->range(), QCPRange(0, 50));
    // The first left axis starts at 0..10 although the height axis shows 0..50. It takes over the
    // height range later, for example when the height axis is selected.
    QCOMPARE(plot->yAxis->range(), QCPRange(0, 10));
    QCOMPARE(height->label(), QStringLiteral("Высота, м"));
    QCOMPARE(plot->graphCount(), 1);
    QCOMPARE(plot->graph(0)->pen().widthF(), 1.5);
    QCOMPARE(plot->interactions(), QCP::iRangeDrag | QCP::iRangeZoom | QCP::iSelectAxes | QCP::iSelectPlottables);
}

void tst_MainWindowViewer::decoding_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QVector<double>>("heights");

    // The height sits in the third and fourth bytes, low byte first: 10 27 is 0x2710 = 10000
    // hundredths, so 100.00 m.
    const QByteArray r100 = QByteArray::fromHex("FE0010270000");
    QTest::addRow("one record") << QList<QByteArray>{r100} << "Высота: 100.00 м" << QVector<double>{100};
    // Cut after the third byte, between the two halves of the height, so the decoder has to keep a
    // partial record from one chunk to the next.
    QTest::addRow("split record") << QList<QByteArray>{r100.left(3), r100.mid(3)} << "Высота: 100.00 м"
                                  << QVector<double>{100};
    QTest::addRow("bytes before the first lead byte")
            << QList<QByteArray>{QByteArray::fromHex("1234") + r100} << "Высота: 100.00 м" << QVector<double>{100};
    QTest::addRow("raw 0") << QList<QByteArray>{heightRecord(0)} << "Высота: 0.00 м" << QVector<double>{0};
    // The largest 16-bit value must not turn negative. The expected number is divided as a float,
    // since the check in decoding() compares floats.
    QTest::addRow("raw 65535") << QList<QByteArray>{heightRecord(65535)} << "Высота: 655.35 м"
                               << QVector<double>{double(65535 / 100.0f)};
    // Counted from 0, bytes 2 and 3 are E8 03, which is 0x03E8 = 1000 and so 10.00 m. The 77 and
    // the two FF bytes around them must not change that.
    QTest::addRow("record bytes 4 and 5 are not read")
            << QList<QByteArray>{QByteArray::fromHex("FE77E803FFFF")} << "Высота: 10.00 м" << QVector<double>{10};
    // A record whose end the stream does not confirm is dropped; the decoder hunts and goes on.
    QTest::addRow("lost byte, then good records")
            << QList<QByteArray>{r100.left(5), heightRecord(20000), heightRecord(30000) + heightRecord(1)}
            << "Высота: 0.01 м" << QVector<double>{200, 300, 0.01};
    // The 77 stands where the lead byte of the next record should be, so the 100 m record stays
    // unconfirmed and is dropped. Only 200 m is left, confirmed by the pause after it.
    QTest::addRow("extra byte, then good records")
            << QList<QByteArray>{r100 + QByteArray::fromHex("77") + heightRecord(20000)} << "Высота: 200.00 м"
            << QVector<double>{200};
}

// Feeds the chunks one by one, then waits for the label, because the last record shows only after
// the pause. Once the label is right, the stored points can be compared without waiting.
void tst_MainWindowViewer::decoding()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QString, label);
    QFETCH(QVector<double>, heights);
    for (const QByteArray &c : chunks)
        feed(c);
    QTRY_COMPARE(child<QLabel>("label_distance")->text(), label);
    QCOMPARE(window->plotValues().size(), heights.size());
    for (int i = 0; i < heights.size(); ++i) {
        QCOMPARE(window->plotKeys().at(i), double(i));
        // Compared as floats because the heights are computed in single precision: 0.01 as a
        // double differs from 1 / 100.0f in its last digits.
        QCOMPARE(float(window->plotValues().at(i)), float(heights.at(i)));
    }
    QCOMPARE(child<QCustomPlot>("widget_plotter")->graph(0)->dataCount(), heights.size());
}

// Compares the picture built up strip by strip with one drawn in full from the same data. A strip
// that is too narrow leaves part of an old or new line wrong, and the two images differ.
void tst_MainWindowViewer::curveDrawnInStripsLooksWhole()
{
    auto *plot = child<QCustomPlot>("widget_plotter");
    // Records come a few at a time, as from the line; each picture draws only the strip that the
    // new ones touch. The first sweep ends and a second begins on the way.
    const int total = 1100;
    int raw = 0;
    while (raw < total) {
        QByteArray chunk;
        // Chunks of 37 do not divide the sweep of 1000: the one that starts at record 999 ends the
        // first sweep and begins the second. Each 13th record jumps to 49 m among heights of 20.00
        // to 28.99 m, which gives steep lines across the strip edges.
        for (int n = 0; n < 37 && raw < total; ++n, ++raw)
            chunk += heightRecord(raw % 13 == 0 ? 4900 : 2000 + (raw * 37) % 900);
        feed(chunk);
        QTest::qWait(5);
    }
    // Of the 1100 records, 1000 filled the first sweep, so 100 remain in the current one. Waiting
    // for that number also waits for the last record, which a pause has to confirm.
    QTRY_COMPARE(window->plotKeys().size(), total - 1000);
    QTest::qWait(100); // the last picture
    const QImage live = plot->grab().toImage();

    // The first grab has to come before this call, which redraws the whole plot and would cover up
    // a faulty strip.
    plot->replot();
    QCOMPARE(live, plot->grab().toImage());
}

// A full sweep stays on the plot until one more record arrives: keys run from 0 to 999, and the
// record after them replaces the curve with a single point at key 0.
void tst_MainWindowViewer::sweepsOfAThousand()
{
    QByteArray stream;
    for (int i = 0; i < 1000; ++i)
        stream += heightRecord(i);
    feed(stream);
    auto *graph = child<QCustomPlot>("widget_plotter")->graph(0);
    // The last record of a burst is taken as whole after a short pause.
    QTRY_COMPARE(window->plotKeys().size(), 1000);
    QCOMPARE(window->plotKeys().last(), 999.0);
    QCOMPARE(graph->dataCount(), 1000);

    feed(heightRecord(4242));
    QTRY_COMPARE(window->plotKeys(), QVector<double>{0});
    QCOMPARE(float(window->plotValues().at(0)), 42.42f);
    QCOMPARE(graph->dataCount(), 1);
    QCOMPARE(graph->data()->at(0)->key, 0.0);
}

// The stray 55 follows the 200 record where a lead byte is due, so that record is dropped and the
// search starts again. Heights 100, 300 and 400 remain: three values, one resync and one log line.
void tst_MainWindowViewer::resyncIsLoggedAndCounted()
{
    feed(heightRecord(100) + heightRecord(200) + QByteArray::fromHex("55") + heightRecord(300) + heightRecord(400));
    QTRY_COMPARE(window->plotValues().size(), 3);
    QCOMPARE(window->heightFeed()->resyncs(), qint64(1));
    QCOMPARE(logLines(), QStringList{"Потеряна граница записей высоты, поиск заново: 1 раз(а), всего 1"});
}

void tst_MainWindowViewer::reconnectDropsAPartialRecord()
{
    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));
    feed(QByteArray::fromHex("FE0010"));
    child<QComboBox>("comboBox_list_port")->setCurrentText(line.devicePath());
    child<QPushButton>("pushButton_connect_to_rs485")->click();
    // The new link's bytes come after it says it is connected, and so after the decoder was reset.
    QTRY_VERIFY(logLines().join(QLatin1Char('\n')).contains(QStringLiteral("Connected to ")));
    // The first two bytes would continue the record begun before the connection. After the reset
    // they belong to nothing and are skipped up to the next lead byte, so 5.00 m is the one value.
    feed(QByteArray::fromHex("2700") + heightRecord(500));
    QTRY_COMPARE(window->plotValues(), QVector<double>{5});
}

// The byte line depends on the check box at the moment the chunk arrives: the first chunk leaves
// no trace, and ticking the box later does not bring it back. Each byte is followed by a space,
// the last one too.
void tst_MainWindowViewer::rxByteLineAfterDecoding()
{
    feed(QByteArray::fromHex("FE01"));
    QCOMPARE(logLines(), QStringList());
    child<QCheckBox>("checkBox_LogRxByte_rs485")->click();
    feed(QByteArray::fromHex("FE01"));
    QCOMPARE(logLines(), QStringList{"RxByte:FE 01 "});
}

void tst_MainWindowViewer::emptyChunkChangesNothing()
{
    // Ticked so that an empty chunk, if it were treated as received data, would show up as a byte
    // line in the log.
    child<QCheckBox>("checkBox_LogRxByte_rs485")->click();
    feed(QByteArray());
    QVERIFY(!child<QRadioButton>("radioButton_rx_byte_status")->isChecked());
    QCOMPARE(logLines(), QStringList());
}

// The lamp is lit by received bytes, not by decoded records; a lone 00 is no record. Each chunk
// starts the 200 ms anew.
void tst_MainWindowViewer::lampGoesDarkAfterTheLastChunk()
{
    auto *lamp = child<QRadioButton>("radioButton_rx_byte_status");
    QElapsedTimer clock;
    clock.start();
    feed(QByteArray::fromHex("00"));
    QVERIFY(lamp->isChecked());
    QTest::qWait(150);
    feed(QByteArray::fromHex("00")); // restarts the 200 ms
    const qint64 second = clock.elapsed();
    QTest::qWait(120);
    // At least 270 ms have passed since the first chunk, so a lamp still timed from that one would
    // be dark by now.
    QVERIFY(lamp->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(!lamp->isChecked(), 1000);
    // The limit is 5 ms below 200 because the clock is read after feed() returns, a little later
    // than the lamp's timer starts, and a timer may fire slightly early.
    QVERIFY(clock.elapsed() - second >= 195);
}

void tst_MainWindowViewer::emptyPortList()
{
    auto *box = child<QComboBox>("comboBox_list_port");
    // The list is emptied by hand, since the machine running the test may have serial ports of its
    // own.
    box->clear();
    auto *button = child<QPushButton>("pushButton_connect_to_rs485");
    button->click();
    QCOMPARE(logLines(), QStringList{"Нет доступных COM портов"});
    // Nothing was requested, so the button does not look connected.
    QVERIFY(!button->isChecked());
    QCOMPARE(button->text(), QStringLiteral("Подключить"));

    qputenv("VIEWER_EXTRA_PORTS", "/tmp/viewerLine");
    child<QToolButton>("toolButton_scan_port_rs485")->click();
    // Extra ports from the environment come ahead of the system's ports, so index 0 is known on
    // machines with other ports too.
    QCOMPARE(box->itemText(0), QStringLiteral("/tmp/viewerLine"));
    QCOMPARE(box->count(), 1 + PortList::systemPorts().size());
}

// The whole way through a port: scan, connect, receive, disconnect. The extra port is first in the
// list and so is the one selected when the button is pressed.
void tst_MainWindowViewer::connectAndDisconnectThroughALine()
{
    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));
    qputenv("VIEWER_EXTRA_PORTS", line.devicePath().toLocal8Bit());
    child<QToolButton>("toolButton_scan_port_rs485")->click();
    auto *button = child<QPushButton>("pushButton_connect_to_rs485");
    button->click();
    // The button changes its text on the press itself, before the link reports success; the log
    // line is what tells that the port is open.
    QCOMPARE(button->text(), QStringLiteral("Отключить"));
    const QString connected = QStringLiteral("Connected to ") + line.devicePath();
    QTRY_VERIFY(logLines().contains(connected));

    // The leading 12 is skipped as noise. Record 1234 is confirmed by the lead byte of 2345, and
    // 2345 by the pause, which makes two stored values.
    QVERIFY(line.write(QByteArray::fromHex("12") + heightRecord(1234) + heightRecord(2345)));
    QTRY_COMPARE(child<QLabel>("label_distance")->text(), QStringLiteral("Высота: 23.45 м"));
    // The pause that confirms the last record has to be shorter than the lamp's 200 ms, or the
    // lamp would be dark at this point.
    QVERIFY(child<QRadioButton>("radioButton_rx_byte_status")->isChecked());
    QCOMPARE(window->plotValues().size(), 2);

    button->click();
    QCOMPARE(button->text(), QStringLiteral("Подключить"));
    QTRY_VERIFY(logLines().contains(QStringLiteral("Устройство отключено")));
    const QStringList lines = logLines();
    QCOMPARE(lines.mid(lines.size() - 2),
             (QStringList{QStringLiteral("Disconnected of ") + line.devicePath(), "Устройство отключено"}));
}

void tst_MainWindowViewer::failedOpenGivesOneLineWithTheReason_data()
{
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("reason");
    QTest::addRow("no such port") << false << "/nonexistent/ttyVIEWER2"
                                  << "порт /nonexistent/ttyVIEWER2 не найден";
    // The device path is known only once the virtual line runs, so the port is left empty and %1
    // is filled in by the test.
    QTest::addRow("opened by another program") << true << ""
                                               << "порт %1 занят другой программой";
    // A name cannot break its line in two or forge one.
    QTest::addRow("control characters in the name")
            << false << "/nonexistent/tty\n12:00:00.000: Connected to /dev/ttyS0\x1b[2J"
            << "порт /nonexistent/tty\\n12:00:00.000: Connected to /dev/ttyS0\\x1B[2J не найден";
}

void tst_MainWindowViewer::failedOpenGivesOneLineWithTheReason()
{
    QFETCH(bool, busy);
    QFETCH(QString, port);
    QFETCH(QString, reason);
    VirtualSerialLine line;
    // Keeps the port open to the end of the test, so the window's own attempt finds it taken.
    // Declared after the line, it is destroyed and closed first.
    QSerialPort holder;
    if (busy) {
        QVERIFY2(line.start(), qPrintable(line.error()));
        port = line.devicePath();
        reason = reason.arg(port);
        holder.setPortName(port);
        QVERIFY(holder.open(QIODevice::ReadWrite));
    }
    child<QComboBox>("comboBox_list_port")->setCurrentText(port);
    auto *button = child<QPushButton>("pushButton_connect_to_rs485");
    button->click();
    QTRY_VERIFY(!logLines().isEmpty());
    // The whole log is compared, so a second message about the same failure would fail the test as
    // well.
    QCOMPARE(logLines(), QStringList{QStringLiteral("Ошибка подключения к порту: ") + reason});
    QVERIFY(!button->isChecked());
    QCOMPARE(button->text(), QStringLiteral("Подключить"));
}

// Follows one link through loss and return, counting log lines: two on connecting, three for the
// loss, two more on reconnecting. The exact counts 5 and 7 catch repeated messages.
void tst_MainWindowViewer::lostLineIsToldOnceAndOnePressReconnects()
{
    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));
    child<QComboBox>("comboBox_list_port")->setCurrentText(line.devicePath());
    auto *button = child<QPushButton>("pushButton_connect_to_rs485");
    button->click();
    const QString connected = QStringLiteral("Connected to ") + line.devicePath();
    QTRY_VERIFY(logLines().contains(connected));
    // A pseudo-terminal has no modem lines: one note, no error lines.
    QCOMPARE(logLines(), (QStringList{LinkMessages::noModemLines(line.devicePath()), connected}));

    // The far end vanishes in the middle of a record.
    QVERIFY(line.write(heightRecord(1234) + heightRecord(2345).left(3)));
    // The lead byte of the cut record confirms the one before it, so 12.34 m is stored while the
    // three bytes of 23.45 m stay pending.
    QTRY_COMPARE(window->plotValues().size(), 1);
    line.cut();
    QTRY_VERIFY_WITH_TIMEOUT(!button->isChecked(), 5000);
    QCOMPARE(button->text(), QStringLiteral("Подключить"));
    QTRY_COMPARE(logLines().size(), 5);
    const QStringList loss = logLines().mid(2);
    // Only the start is compared, because the text in brackets is the reason and can differ
    // between systems.
    QVERIFY2(loss.at(0).startsWith(QStringLiteral("Связь с портом %1 потеряна (").arg(line.devicePath())),
             qPrintable(loss.at(0)));
    QCOMPARE(loss.mid(1),
             (QStringList{QStringLiteral("Disconnected of ") + line.devicePath(), "Устройство отключено"}));
    // Gives a link that keeps reporting the same loss time to add lines; the count must still be
    // 5.
    QTest::qWait(300);
    QCOMPARE(logLines().size(), 5);

    QVERIFY2(line.restart(), qPrintable(line.error()));
    button->click();
    QTRY_COMPARE(logLines().size(), 7);
    QCOMPARE(logLines().last(), connected);
    QCOMPARE(button->text(), QStringLiteral("Отключить"));
    QVERIFY(line.write(heightRecord(3456)));
    QTRY_COMPARE(child<QLabel>("label_distance")->text(), QStringLiteral("Высота: 34.56 м"));
    // The value from before the loss stays and the new one is appended. The three pending bytes
    // were not joined to the new stream.
    QCOMPARE(window->plotValues().size(), 2);
    QCOMPARE(float(window->plotValues().at(1)), 34.56f);
}

// A click on the numbers of the height axis selects the axis line and its labels together with the
// curve, and limits dragging and zooming to the vertical. A click on the empty plot area undoes
// the selection.
void tst_MainWindowViewer::clickOnValueAxisSelectsCurveAndAxis()
{
    feed(heightRecord(1000) + heightRecord(2000));
    QTRY_COMPARE(window->plotValues().size(), 2);
    auto *plot = child<QCustomPlot>("widget_plotter");
    // Lays the axes out for the present size, so that the point looked up next matches what the
    // click will hit.
    plot->replot();
    QCPAxis *height = plot->axisRect()->axis(QCPAxis::atLeft, 1);
    const QPoint p = pointOnPart(height, QCPAxis::spTickLabels);
    QVERIFY(p.x() >= 0);
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, p);
    QCOMPARE(height->selectedParts(), QCPAxis::spAxis | QCPAxis::spTickLabels);
    QVERIFY(plot->graph(0)->selected());
    QCOMPARE(plot->axisRect()->rangeDragAxes(Qt::Vertical), QList<QCPAxis *>{height});
    QCOMPARE(plot->axisRect()->rangeDrag(), Qt::Vertical);
    QCOMPARE(plot->axisRect()->rangeZoom(), Qt::Vertical);
    QCOMPARE(plot->axisRect()->rangeZoomFactor(Qt::Vertical), 2.0);
    QCOMPARE(plot->yAxis->range(), height->range()); // the grid takes the value axis's range

    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, plot->axisRect()->rect().center() + QPoint(0, -5));
    QCOMPARE(height->selectedParts(), QCPAxis::spNone);
    QVERIFY(plot->axisRect()->rangeDragAxes(Qt::Vertical).isEmpty());
}

// The counterpart for the key axis: its click must select nothing and leave no axis to drag in
// either direction.
void tst_MainWindowViewer::clickOnKeyAxisSelectsNothing()
{
    auto *plot = child<QCustomPlot>("widget_plotter");
    plot->replot();
    QCPAxis *key = plot->axisRect()->axis(QCPAxis::atBottom, 1);
    const QPoint p = pointOnPart(key, QCPAxis::spTickLabels);
    QVERIFY(p.x() >= 0);
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, p);
    QCOMPARE(key->selectedParts(), QCPAxis::spNone);
    QVERIFY(plot->axisRect()->rangeDragAxes(Qt::Horizontal).isEmpty());
    QVERIFY(plot->axisRect()->rangeDragAxes(Qt::Vertical).isEmpty());
}

// The caller may change and delete its settings as soon as connectToDevice() returns, although the
// port is opened in another thread. If SerialTop read them later, it would see the changed name or
// freed memory.
void tst_MainWindowViewer::settingsRecordIsCopied()
{
    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));
    QThread thread;
    auto *top = new SerialTop;
    // The object must have no parent to be moved. Its init() then runs in the worker thread
    // through started, and deleteLater on finished disposes of it there.
    top->moveToThread(&thread);
    connect(&thread, &QThread::started, top, &SerialTop::init);
    connect(&thread, &QThread::finished, top, &QObject::deleteLater);
    QList<bool> states;
    // With this as context, the lambda runs in the test's thread, so the list is not shared
    // between threads.
    connect(top, &SerialTop::connectedChanged, this, [&](bool s) { states << s; });
    thread.start();
    {
        auto *settings = new serialPortSettings_t;
        settings->name = line.devicePath();
        settings->stopBits = QSerialPort::OneStop;
        top->connectToDevice(settings);
        settings->name = QStringLiteral("/nonexistent/changed-after-the-call");
        delete settings;
    }
    QTRY_COMPARE(states, QList<bool>{true});
    top->disconnectFromDevice();
    QTRY_COMPARE(states, (QList<bool>{true, false}));
    thread.quit();
    // A QThread must have ended before it is destroyed at the end of this function.
    QVERIFY(thread.wait(5000));
}

// The two paths differ only in the middle, A10K3XYZ against A10K4QRS. Cutting off the end, or too
// much of the middle, would make both look alike in the narrow box.
void tst_MainWindowViewer::twoByIdNamesCanBeToldApart()
{
    const QString a = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0");
    const QString b = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K4QRS-if00-port0");
    // The extra ports are read while the window is built, so the one from init() is replaced after
    // the variable is set.
    delete window;
    qputenv("VIEWER_EXTRA_PORTS", (a + QLatin1Char(':') + b).toLocal8Bit());
    window = new MainWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The long names do not widen the window.
    QCOMPARE(window->size(), QSize(680, 460) + QSize(0, window->menuBar()->height() + window->statusBar()->height()));

    auto *box = child<QComboBox>("comboBox_list_port");
    auto *edit = qobject_cast<ElidingLineEdit *>(box->lineEdit());
    // The cast gives null if the combo box has an ordinary line edit, which could not report its
    // shortened text.
    QVERIFY(edit);
    const QString shownA = edit->shownText();
    QCOMPARE(box->toolTip(), a);
    box->setCurrentIndex(1);
    const QString shownB = edit->shownText();
    QCOMPARE(box->toolTip(), b);
    QVERIFY2(shownA != shownB, qPrintable(shownA));
    QVERIFY2(shownB.endsWith(QStringLiteral("K4QRS-if00-port0")), qPrintable(shownB));
    QVERIFY2(shownB.startsWith(QStringLiteral("/dev/")), qPrintable(shownB));
}

// Supplies main() with an application object. The class is declared in this source file, so its
// generated moc code has to be included after it.
QTEST_MAIN(tst_MainWindowViewer)
#include "tst_mainwindow_viewer.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer_ext window at rest: its form, port list, log pane, table and layout; and on a line:
// connecting, a lost line, and live data through a virtual line filling the table, the label and
// the plot.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <qcustomplot.h>

#include "linkview/elidinglineedit.h"
#include "serial/portlist.h"
#include "tests/support/virtualserialline.h"
#include "tests/support/windowprobe.h"
#include "tools/devsim/deviceframes.h"
#include "viewer_ext/graph_plotter.h"
#include "viewer_ext/mainwindow.h"

namespace {

// Drives the real window in three ways: through its widgets, by invoking its slots by name, and by
// writing bytes to a virtual serial line it is connected to. A slot invoked by name runs at once
// in the test's own thread, but bytes from the line pass through a worker thread, so those effects
// are awaited with the QTRY macros. Each test gets a new window from init(), and cleanup() deletes
// it. VIEWER_EXTRA_PORTS would outlast the window, so it is cleared on both sides.
QByteArray frame(quint16 id, const QByteArray &payload7)
{
    return DeviceFrames::trackerFrame(id, payload7);
}

} // namespace

// viewer_ext's real window, shown, for a test class to derive from beside QObject; the tests
// call openWindow() in init() and closeWindow() in cleanup(). Extra ports of the environment are
// cleared on both sides.
class ExtWindowFixture
{
protected:
    // The variable has to be gone before the window is built, because the window fills its port
    // list while it is being set up. Waiting for exposure gives the layout tests real sizes. If
    // the wait fails in init(), Qt Test skips the test function.
    void openWindow();
    // Runs from cleanup(), so also after a failed test. That keeps ports set by one test out of
    // the next one's list.
    void closeWindow();
    QStringList logLines() const;
    template<typename T>
    T *child(const char *name) const
    {
        // Gives null if no child has both this name and this type. Asking for QWidget finds a
        // widget of whatever class.
        return window->findChild<T *>(QLatin1String(name));
    }
    // Picks the port in the list and presses connect.
    void connectTo(const QString &port);

    // Owned by the fixture. A test may delete the window itself, but must then store a new one or
    // null here, or closeWindow() would delete it twice.
    MainWindow *window = nullptr;
};

void ExtWindowFixture::openWindow()
{
    qunsetenv("VIEWER_EXTRA_PORTS");
    window = new MainWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void ExtWindowFixture::closeWindow()
{
    delete window;
    window = nullptr;
    qunsetenv("VIEWER_EXTRA_PORTS");
}

QStringList ExtWindowFixture::logLines() const
{
    return WindowProbe::logLines(child<QTextEdit>("textEdit_log"));
}

void ExtWindowFixture::connectTo(const QString &port)
{
    // The box is editable, so this sets its text even if the port is not in the list. Tests can
    // therefore name a virtual line or a path that does not exist.
    child<QComboBox>("comboBox_com_list")->setCurrentText(port);
    child<QToolButton>("toolButton_connect")->click();
    // Shows only that the press was taken. Whether the port opened is known later, from the log,
    // and a failed open releases the button again.
    QVERIFY(child<QToolButton>("toolButton_connect")->isChecked());
}

// moc needs QObject as the first base class; the fixture has to stay second.
class tst_MainWindowExt : public QObject, private ExtWindowFixture
{
    Q_OBJECT

private slots:
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }
    void formObjects_data();
    void formObjects();
    void windowProperties();
    void portListPutsExtraPortsFirst();
    void appendLogLines();
    void trackerTableLayout();
    void visibleObjectsCheckBox();
    void longPortNameLeavesTheResultWhole_data();
    void longPortNameLeavesTheResultWhole();
    void splitterGivesTheLogRoom();
    void trackerTableIsReadOnly();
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

void tst_MainWindowExt::formObjects_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");
    QTest::addRow("label_rezult") << "label_rezult"
                                  << "QLabel"
                                  << "Результат (D/V/SNR):";
    QTest::addRow("groupBox_4") << "groupBox_4"
                                << "QGroupBox"
                                << "Параметры соединения";
    QTest::addRow("label_4") << "label_4"
                             << "QLabel"
                             << "Порт";
    QTest::addRow("comboBox_com_list") << "comboBox_com_list"
                                       << "QComboBox"
                                       << "";
    // For a button the empty text is a real expectation: this one shows an icon alone. For the
    // combo box, the table, the plot and the other plain widgets the text column is not compared.
    QTest::addRow("pushButton_com_scan") << "pushButton_com_scan"
                                         << "QPushButton"
                                         << "";
    QTest::addRow("toolButton_connect") << "toolButton_connect"
                                        << "QToolButton"
                                        << "...";
    QTest::addRow("checkBox_LogRxByte") << "checkBox_LogRxByte"
                                        << "QCheckBox"
                                        << "Отображать принятые байты";
    QTest::addRow("label_3") << "label_3"
                             << "QLabel"
                             << "Объекты";
    QTest::addRow("checkBox_VisibleObj") << "checkBox_VisibleObj"
                                         << "QCheckBox"
                                         << "Отображать";
    QTest::addRow("tableWidget_Tracker") << "tableWidget_Tracker"
                                         << "QTableWidget"
                                         << "";
    QTest::addRow("widget_plot") << "widget_plot"
                                 << "QCustomPlot"
                                 << "";
    QTest::addRow("textEdit_log") << "textEdit_log"
                                  << "QTextEdit"
                                  << "";
    QTest::addRow("centralWidget") << "centralWidget"
                                   << "QWidget"
                                   << "";
}

void tst_MainWindowExt::formObjects()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, text);
    QWidget *w = window->findChild<QWidget *>(name);
    // A missing widget ends the row here, with its name in the message, before the pointer is
    // used.
    QVERIFY2(w, qPrintable(name));
    // The plot is a QCustomPlot of the window's own kind, which draws the same pictures for less.
    QVERIFY2(w->inherits(qPrintable(className)), w->metaObject()->className());
    // QAbstractButton covers push button, tool button and check box alike. A class without a
    // branch here is checked for name and type only.
    if (auto *label = qobject_cast<QLabel *>(w))
        QCOMPARE(label->text(), text);
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
        QCOMPARE(button->text(), text);
    else if (auto *box = qobject_cast<QGroupBox *>(w))
        QCOMPARE(box->title(), text);
}

void tst_MainWindowExt::windowProperties()
{
    QCOMPARE(window->windowTitle(), QStringLiteral("Vandor ZidevuDuv"));
    QCOMPARE(window->minimumSize(), QSize(900, 590));
    QCOMPARE(window->maximumSize(), QSize(16777215, 16777208));
    QCOMPARE(window->windowModality(), Qt::WindowModal);
    QVERIFY(!window->windowIcon().isNull());
    QCOMPARE(child<QLabel>("label_rezult")->font().pointSize(), 16);
    QVERIFY(!child<QTextEdit>("textEdit_log")->isReadOnly());

    auto *connectButton = child<QToolButton>("toolButton_connect");
    QVERIFY(connectButton->isCheckable());
    QVERIFY(!connectButton->isChecked());
    QCOMPARE(connectButton->iconSize(), QSize(32, 32));
    // Reachable by Tab, like every other control.
    QVERIFY(connectButton->focusPolicy() & Qt::TabFocus);
    // Distinct pictures for the two states.
    const QIcon icon = connectButton->icon();
    QVERIFY(icon.pixmap(32, QIcon::Normal, QIcon::Off).toImage()
            != icon.pixmap(32, QIcon::Normal, QIcon::On).toImage());
    QVERIFY(!child<QPushButton>("pushButton_com_scan")->icon().isNull());
    QVERIFY(child<QComboBox>("comboBox_com_list")->isEditable());

    // The cast gives null if the central layout is no longer a grid, and the next line stops the
    // test before it is used.
    auto *grid = qobject_cast<QGridLayout *>(child<QWidget>("centralWidget")->layout());
    QVERIFY(grid);
    QCOMPARE(grid->objectName(), QStringLiteral("gridLayout_2"));
    QCOMPARE(grid->rowStretch(4), 20);
    QCOMPARE(grid->columnStretch(0), 20);
    int row, column, rowSpan, columnSpan;
    auto *splitter = child<QSplitter>("splitter_log");
    QVERIFY(splitter);
    grid->getItemPosition(grid->indexOf(splitter), &row, &column, &rowSpan, &columnSpan);
    // Row 2, column 0, four rows high and five columns wide: the splitter covers rows 2 to 5 and
    // so takes in row 4, the one with the stretch of 20.
    QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({2, 0, 4, 5}));
    QCOMPARE(splitter->orientation(), Qt::Vertical);
    // Plot and table share the upper pane, so the splitter handle moves them together; the log is
    // the lower pane itself.
    QVERIFY(splitter->widget(0)->isAncestorOf(child<QWidget>("widget_plot")));
    QVERIFY(splitter->widget(0)->isAncestorOf(child<QWidget>("tableWidget_Tracker")));
    QCOMPARE(splitter->widget(1), child<QWidget>("textEdit_log"));
}

void tst_MainWindowExt::portListPutsExtraPortsFirst()
{
    auto *box = child<QComboBox>("comboBox_com_list");
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    // With the variable cleared by openWindow(), the list holds the system's ports and nothing
    // else.
    QCOMPARE(items, PortList::systemPorts());

    // Colons separate the ports. The empty entry between the two neighbouring colons must give no
    // item, so two extra ports are expected, not three.
    qputenv("VIEWER_EXTRA_PORTS", "/tmp/lineA::/dev/serial/by-id/usb-X");
    // The window was built before the variable was set, so the scan has to read the environment
    // anew.
    child<QPushButton>("pushButton_com_scan")->click();
    items.clear();
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    QCOMPARE(items, QStringList({"/tmp/lineA", "/dev/serial/by-id/usb-X"}) + PortList::systemPorts());
    QCOMPARE(box->currentIndex(), 0);
    QCOMPARE(box->currentText(), QStringLiteral("/tmp/lineA"));
}

void tst_MainWindowExt::appendLogLines()
{
    auto *pane = child<QTextEdit>("textEdit_log");
    const QColor white(255, 255, 255);
    // The bool decides where the text goes: true starts a new line, false continues the last one.
    // So three calls give two lines. invokeMethod() finds the slot by name and argument types and
    // returns false if either no longer matches.
    QVERIFY(QMetaObject::invokeMethod(window, "AppendLog", Q_ARG(QString, "Подключение..."), Q_ARG(bool, true),
                                      Q_ARG(QColor, white)));
    QVERIFY(QMetaObject::invokeMethod(window, "AppendLog", Q_ARG(QString, "OK"), Q_ARG(bool, false),
                                      Q_ARG(QColor, QColor(Qt::yellow))));
    QVERIFY(QMetaObject::invokeMethod(window, "AppendLog", Q_ARG(QString, "next"), Q_ARG(bool, true),
                                      Q_ARG(QColor, white)));
    QTRY_COMPARE(logLines(), (QStringList{"Подключение...OK", "next"}));

    // The continuation carries its own background colour.
    QTextCursor cursor(pane->document());
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::EndOfBlock);
    // charFormat() describes the character before the cursor. At the end of the first block that
    // is the last letter of the "OK" appended in yellow.
    QCOMPARE(cursor.charFormat().background().color(), QColor(Qt::yellow));

    // Fifty more lines, 52 in all, are more than the pane can show, so the scroll bar gets a range
    // and the view has to follow the newest line.
    for (int i = 0; i < 50; ++i)
        QVERIFY(QMetaObject::invokeMethod(window, "AppendLog", Q_ARG(QString, QString::number(i)), Q_ARG(bool, true),
                                          Q_ARG(QColor, white)));
    QTRY_COMPARE(logLines().size(), 52);
    QTRY_VERIFY(pane->verticalScrollBar()->maximum() > 0);
    QTRY_COMPARE(pane->verticalScrollBar()->value(), pane->verticalScrollBar()->maximum());
}

void tst_MainWindowExt::trackerTableLayout()
{
    auto *table = child<QTableWidget>("tableWidget_Tracker");
    QCOMPARE(table->rowCount(), 16);
    QCOMPARE(table->columnCount(), 4);
    QStringList headers;
    for (int c = 0; c < 4; ++c)
        headers << table->horizontalHeaderItem(c)->text();
    QCOMPARE(headers, (QStringList{"id", "r", "v", "snr"}));
    QVERIFY(!table->verticalHeader()->isVisible());
    QCOMPARE(table->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
    QCOMPARE(table->verticalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
    // The items must exist even while the table is empty, since other tests read item(r,
    // c)->text() directly.
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 4; ++c)
            QVERIFY(table->item(r, c) && table->item(r, c)->text().isEmpty());
}

void tst_MainWindowExt::visibleObjectsCheckBox()
{
    graph_plotter *plotter = window->graphPlotter();
    QVERIFY(!plotter->graph(1)->visible());
    child<QCheckBox>("checkBox_VisibleObj")->click();
    QVERIFY(plotter->graph(1)->visible());
    // Showing the objects must not bring up the second value axis.
    QVERIFY(!plotter->valueAxis(1)->visible());
    child<QCheckBox>("checkBox_VisibleObj")->click();
    QVERIFY(!plotter->graph(1)->visible());
}

void tst_MainWindowExt::longPortNameLeavesTheResultWhole_data()
{
    QTest::addColumn<QString>("ports");
    QTest::addRow("by-id link first") << "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0:/dev/ttyS0";
    QTest::addRow("two by-id links") << "/dev/serial/by-id/usb-Silicon_Labs_CP2102N_USB_to_UART_Bridge_Controller_"
                                        "0001-if00-port0:/dev/serial/by-id/usb-Silicon_Labs_CP2102N_USB_to_UART_"
                                        "Bridge_Controller_0002-if00-port0";
    // At 10 characters this name takes the branch that expects it unshortened; the other two rows
    // start with names well over 20.
    QTest::addRow("short name") << "/dev/ttyS0";
}

void tst_MainWindowExt::longPortNameLeavesTheResultWhole()
{
    QFETCH(QString, ports);
    // The window from init() was built without these ports. A new one built after the variable is
    // set has them from the start, with the first one selected.
    delete window;
    qputenv("VIEWER_EXTRA_PORTS", ports.toLocal8Bit());
    window = new MainWindow;
    window->resize(900, 590);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // This is the window's minimum size, where space is tightest. A long port name must not push
    // the window wider.
    QCOMPARE(window->size(), QSize(900, 590));

    auto *label = child<QLabel>("label_rezult");
    auto *group = child<QGroupBox>("groupBox_4");
    // Taken before the long result arrives, to show that the label has its room reserved and does
    // not grow with its text.
    const int widthBefore = label->width();
    // The widest result the frames can carry.
    QVERIFY(QMetaObject::invokeMethod(window, "on_rcvSels", Q_ARG(int, 1), Q_ARG(float, 65535.0f), Q_ARG(float, -51.2f),
                                      Q_ARG(float, 255.0f)));
    QTRY_COMPARE(label->text(), QStringLiteral("Резальтат (D/V/SNR): 65535(см) / -51.2(м/с) / 255 "));
    // A changed text may ask for a new layout through a posted event. Handling it now makes the
    // measurements below apply to the final geometry.
    QApplication::processEvents();
    QCOMPARE(label->width(), widthBefore);
    QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
             qPrintable(QString::number(label->contentsRect().width())));
    // Label and group box may have different parents, so both edges are mapped to the window
    // before they are compared.
    const int labelRight = label->mapTo(window, QPoint(label->width(), 0)).x();
    QVERIFY(labelRight <= group->mapTo(window, QPoint(0, 0)).x());

    // The box shows both ends of a long name and keeps the whole name in its tooltip.
    auto *box = child<QComboBox>("comboBox_com_list");
    const QString first = ports.section(QLatin1Char(':'), 0, 0);
    QCOMPARE(box->currentText(), first);
    QCOMPARE(box->toolTip(), first);
    auto *edit = qobject_cast<ElidingLineEdit *>(box->lineEdit());
    QVERIFY(edit);
    const QString shown = edit->shownText();
    if (first.size() > 20) {
        // U+2026 is the ellipsis that stands for the part left out; the two checks below make sure
        // it sits between the ends and not at one of them.
        QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
        QVERIFY2(shown.startsWith(QStringLiteral("/d")), qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral("port0")), qPrintable(shown));
    } else {
        QCOMPARE(shown, first);
    }
    // The group box in turn must end inside the window, or the label would have kept its room at
    // the cost of the controls.
    QVERIFY(group->mapTo(window, QPoint(group->width(), 0)).x() <= window->width());
}

void tst_MainWindowExt::splitterGivesTheLogRoom()
{
    auto *splitter = child<QSplitter>("splitter_log");
    auto *log = child<QTextEdit>("textEdit_log");
    // 75 pixels high where the window has room for it; the splitter gives it more on demand.
    window->resize(900, 700);
    QTRY_COMPARE(log->height(), 75);
    window->resize(900, 900);
    // The log's height is read only after the window has its new size. Read earlier, it would
    // still be the old height and prove nothing.
    QTRY_COMPARE(window->height(), 900);
    QCOMPARE(log->height(), 75);
    // QSplitter spreads a difference between the requested sizes and the space it has over the
    // panes. Asking for exactly the present total gives the log its 200 pixels.
    const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
    splitter->setSizes({total - 200, 200});
    QTRY_COMPARE(log->height(), 200);
    // A taller window grows the plot, not the log.
    window->resize(900, 1000);
    // The same wait matters here: the log is 200 high before the resize too, so the check means
    // something only once the window has grown.
    QTRY_COMPARE(window->height(), 1000);
    QCOMPARE(log->height(), 200);
}

void tst_MainWindowExt::trackerTableIsReadOnly()
{
    QVERIFY(QMetaObject::invokeMethod(
            window, "on_rcvObjs", Q_ARG(QVector<int>, QVector<int>{7}), Q_ARG(QVector<float>, QVector<float>{1234}),
            Q_ARG(QVector<float>, QVector<float>{-1.5f}), Q_ARG(QVector<float>, QVector<float>{30}), Q_ARG(int, 1)));
    auto *table = child<QTableWidget>("tableWidget_Tracker");
    QTRY_COMPARE(table->item(0, 1)->text(), QStringLiteral("1234"));
    const QRect cell = table->visualItemRect(table->item(0, 1));
    // Double click, F2 and typing are the usual ways into a cell editor, and each is tried on the
    // distance cell of the first row.
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // F2 and typed keys go to the current cell of the focused table, so both are set before the
    // keys are sent.
    table->setCurrentCell(0, 1);
    table->setFocus();
    QTest::keyClick(table, Qt::Key_F2);
    QTest::keyClicks(table, QStringLiteral("99"));
    QTest::keyClick(table, Qt::Key_Return);
    // An open text editor would be a QLineEdit below the table. Return may already have closed one
    // and stored its text, so the cell's content is compared as well.
    QVERIFY(!table->findChild<QLineEdit *>());
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("1234"));
}

void tst_MainWindowExt::connectShowsOneLine()
{
    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));
    connectTo(line.devicePath());
    QTRY_COMPARE(logLines(), QStringList{"Подключение...OK"});

    // The second press disconnects and starts a line of its own, while the "OK" above was added to
    // the line already begun.
    child<QToolButton>("toolButton_connect")->click();
    QTRY_COMPARE(logLines(), (QStringList{"Подключение...OK", "Отключение..."}));
    QVERIFY(!child<QToolButton>("toolButton_connect")->isChecked());
}

void tst_MainWindowExt::missingPortShowsError()
{
    connectTo(QStringLiteral("/nonexistent/ttyVIEWER1"));
    // The error continues the line begun by the press, so the log still holds a single entry.
    QTRY_COMPARE(logLines(),
                 QStringList{"Подключение...Ошибка подключения к порту: порт /nonexistent/ttyVIEWER1 не найден"});
    // A failed open leaves the button ready for the next attempt.
    QTRY_VERIFY(!child<QToolButton>("toolButton_connect")->isChecked());

    // A name with control characters cannot break the line or forge another.
    child<QTextEdit>("textEdit_log")->clear();
    // The name holds a line break followed by text shaped like a log line, then an escape
    // character. In the log they appear as the visible characters \n and \x1B, and the list still
    // has one entry.
    connectTo(QStringLiteral("/nonexistent/tty\n12:00:00.000: Подключение...OK\x1b[2J"));
    QTRY_COMPARE(logLines(),
                 QStringList{"Подключение...Ошибка подключения к порту: порт "
                             "/nonexistent/tty\\n12:00:00.000: Подключение...OK\\x1B[2J не найден"});
}

void tst_MainWindowExt::lostLineIsToldOnceAndOnePressReconnects()
{
    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));
    connectTo(line.devicePath());
    QTRY_COMPARE(logLines(), QStringList{"Подключение...OK"});
    auto *button = child<QToolButton>("toolButton_connect");

    // The far end vanishes in the middle of a result frame.
    const QByteArray result = DeviceFrames::result(7, 30, 250, 1.5);
    // Six bytes are only the beginning of the frame, so the receiver is left with an unfinished
    // one when the line goes.
    QVERIFY(line.write(result.left(6)));
    line.cut();
    QTRY_VERIFY_WITH_TIMEOUT(!button->isChecked(), 5000);
    QTRY_COMPARE(logLines().size(), 2);
    const QString lost = logLines().at(1);
    QVERIFY2(lost.startsWith(QStringLiteral("Связь с портом %1 потеряна (").arg(line.devicePath())), qPrintable(lost));
    // QTRY_COMPARE is content as soon as the count is 2. The extra wait catches a second report of
    // the same loss that comes a little later.
    QTest::qWait(300);
    QCOMPARE(logLines().size(), 2);

    QVERIFY2(line.restart(), qPrintable(line.error()));
    // The box still holds the earlier path, so one press is all it takes once the line is back.
    button->click();
    QVERIFY(button->isChecked());
    // value(2) gives an empty string while the third line has not arrived; at(2) would assert
    // instead.
    QTRY_COMPARE(logLines().value(2), QStringLiteral("Подключение...OK"));
    QCOMPARE(logLines().size(), 3);
    // The frame cut by the loss does not swallow the first one after the reconnect.
    QVERIFY(line.write(result));
    QTRY_VERIFY(child<QLabel>("label_rezult")->text().startsWith(QStringLiteral("Резальтат (D/V/SNR): 250(см)")));
    QVERIFY(button->isChecked());
}

void tst_MainWindowExt::liveFramesFillTableLabelAndPlot()
{
    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));
    connectTo(line.devicePath());
    QTRY_COMPARE(logLines(), QStringList{"Подключение...OK"});

    auto *table = child<QTableWidget>("tableWidget_Tracker");
    // Three objects fill rows 0 to 2. Old text in row 5 shows that rows beyond the list are
    // emptied and not merely left alone.
    table->item(5, 1)->setText(QStringLiteral("old"));
    graph_plotter *plotter = window->graphPlotter();

    QByteArray bad = frame(0x070D, QByteArray::fromHex("051ED204000014"));
    // Byte 11 follows two start bytes, two id bytes and seven payload bytes: it is the checksum.
    // The payload adds up to 0x10D, so its low byte 0x0D would be right and 0 is wrong.
    bad[11] = 0;
    const QByteArray object = QByteArray::fromHex("AAAA0C07071ED2040007E2E45555");
    // One write carries the count of three, three equal objects, the damaged frame and a good
    // result. fromHex() skips the blanks. In the payloads D2 04 is 0x04D2 with the low byte first,
    // the 1234 expected below, and 1E is 30.
    QVERIFY(line.write(QByteArray::fromHex("AAAA0B07030000000000000355 55") + object + object + object + bad
                       + QByteArray::fromHex("AAAA0D07051ED204000014 0D5555")));

    // The result is the last frame written. Once the label shows it, the frames before it have
    // been handled too, so the table, the log and the plot are compared without further waiting.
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
    QCOMPARE(plotter->keys(0).size(), 1);
    QCOMPARE(plotter->values(0).at(0), 1234.0);
    // The store and the drawn graph are separate, and the point has to be in both.
    QCOMPARE(plotter->graph(0)->dataCount(), 1);
    QCOMPARE(plotter->keys(1).size(), 0); // the objects came before the reset
    QCOMPARE(logLines(), (QStringList{"Подключение...OK", "Ошибка CRC!!!"}));

    // A second measurement: three objects with one key go into slot 1.
    QVERIFY(line.write(QByteArray::fromHex("AAAA0B07030000000000000355 55") + object + object + object));
    QTRY_COMPARE(plotter->keys(1).size(), 3);
    // Equal first and last keys show that the objects of one measurement share one time, although
    // they arrive in separate frames.
    QCOMPARE(plotter->keys(1).at(0), plotter->keys(1).at(2));
    QCOMPARE(plotter->graph(1)->dataCount(), 3);
}

void tst_MainWindowExt::rxByteLineOnlyWhileTicked()
{
    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));
    connectTo(line.devicePath());
    QTRY_COMPARE(logLines(), QStringList{"Подключение...OK"});

    auto *box = child<QCheckBox>("checkBox_LogRxByte");
    box->click();
    QVERIFY(box->isChecked());
    QTest::qWait(50); // the switch travels to the worker thread as a queued call
    // Two bytes that form no frame are enough, as the line reports raw input and not decoded data.
    QVERIFY(line.write(QByteArray::fromHex("0102")));
    QTRY_COMPARE(logLines().size(), 2);
    QVERIFY(logLines().at(1).startsWith(QStringLiteral("RxByte:")));

    box->click();
    QTest::qWait(50);
    // The checksum here is 0x0E where the payload gives 0x0D, so the frame must produce an error
    // line. That line proves the bytes arrived, and being the only new one it proves that no
    // RxByte line came with them.
    QVERIFY(line.write(QByteArray::fromHex("AAAA0D07051ED2040000140E5555")));
    QTRY_COMPARE(logLines().size(), 3);
    QCOMPARE(logLines().at(2), QStringLiteral("Ошибка CRC!!!"));
}

void tst_MainWindowExt::longObjectListFillsSixteenRows()
{
    QVector<int> ids;
    QVector<float> r, v, snr;
    // Twenty objects meet sixteen table rows: the table shows ids 0 to 15, while the plot below
    // takes all twenty, up to the value 1900.
    for (int i = 0; i < 20; ++i) {
        ids << i;
        r << float(100 * i);
        v << -0.05f;
        snr << float(i);
    }
    QVERIFY(QMetaObject::invokeMethod(window, "on_rcvObjs", Q_ARG(QVector<int>, ids), Q_ARG(QVector<float>, r),
                                      Q_ARG(QVector<float>, v), Q_ARG(QVector<float>, snr), Q_ARG(int, 20)));
    auto *table = child<QTableWidget>("tableWidget_Tracker");
    QTRY_COMPARE(table->item(15, 0)->text(), QStringLiteral("15"));
    QCOMPARE(table->item(15, 1)->text(), QStringLiteral("1500"));
    // As a float, -0.05 lies slightly beyond the half, at about -0.05000000075, so one decimal
    // gives -0.1 and not -0.0.
    QCOMPARE(table->item(15, 2)->text(), QStringLiteral("-0.1"));
    QCOMPARE(window->graphPlotter()->keys(1).size(), 20);
    QCOMPARE(window->graphPlotter()->values(1).last(), 1900.0);
}

void tst_MainWindowExt::plotResetBoundary_data()
{
    QTest::addColumn<qint64>("after");
    QTest::addColumn<bool>("reset");
    // The limit itself still belongs to the running plot; the first millisecond beyond it does
    // not.
    QTest::addRow("exactly 600000 ms keeps the plot") << qint64(600000) << false;
    QTest::addRow("600001 ms restarts it") << qint64(600001) << true;
    // One millisecond back is enough: the new result would lie before the time base, and the plot
    // starts over.
    QTest::addRow("a clock set back restarts it") << qint64(-1) << true;
}

void tst_MainWindowExt::plotResetBoundary()
{
    QFETCH(qint64, after);
    QFETCH(bool, reset);
    qint64 now = 1700000000000;
    graph_plotter *plotter = window->graphPlotter();
    // The lambda holds now by reference, so changing the variable moves the window's clock and ten
    // minutes pass without waiting.
    window->setClock([&now] { return now; });

    auto result = [this](float r) {
        QVERIFY(QMetaObject::invokeMethod(window, "on_rcvSels", Q_ARG(int, 1), Q_ARG(float, r), Q_ARG(float, 0.f),
                                          Q_ARG(float, 0.f)));
    };
    // The first result restarts the plot, which puts the time base at the present clock and this
    // point at key 0.
    result(10);
    QCOMPARE(plotter->timeBase(), now);
    QCOMPARE(plotter->keys(0), QVector<double>{0.0});
    now += after;
    result(20);
    QCOMPARE(plotter->keys(0).size(), reset ? 1 : 2);
    // With 600000 ms the base stays at 1700000000000, which is now - after. With 600001 ms it
    // moves to now, and the second result is the only point left.
    QCOMPARE(plotter->timeBase(), reset ? now : now - after);
}

void tst_MainWindowExt::plotRestartsWhenFull()
{
    graph_plotter *plotter = window->graphPlotter();
    // Sends one list of count equal objects, each of which adds a point to slot 1.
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
    // A result has to come first: the first one restarts the plot and would drop objects sent
    // before it. The count then goes 1, limit - 1, limit.
    result();
    objects(limit - 2);
    result();
    // Exactly full: everything is still held.
    QCOMPARE(plotter->pointCount(), qint64(limit));
    QCOMPARE(plotter->keys(0).size(), 2);

    // A result into a full store restarts the plot with that result alone.
    result();
    QCOMPARE(plotter->pointCount(), qint64(1));
    QCOMPARE(plotter->keys(0).size(), 1);

    // Objects that would overfill it restart it too, and are kept.
    objects(limit - 10);
    // The plot holds 1 + (limit - 10) points, so 20 more would make limit + 11. The old points are
    // dropped and the whole new list stays, not just the part that would have fitted.
    objects(20);
    QCOMPARE(plotter->pointCount(), qint64(20));
    QCOMPARE(plotter->keys(1).size(), 20);
}

void tst_MainWindowExt::closeWhileConnected()
{
    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));
    connectTo(line.devicePath());
    QTRY_COMPARE(logLines(), QStringList{"Подключение...OK"});
    // A long run of the byte that starts a frame, with no frame behind it, gives the worker input
    // to handle while the window is being closed.
    QVERIFY(line.write(QByteArray(4096, char(0xAA))));
    QTest::qWait(20);
    delete window; // must stop the worker thread without a warning or a crash
    window = nullptr;
    // The port was closed: the line can be opened again at once.
    window = new MainWindow;
    // The line has been running all along, so the same path is still there, and only a port left
    // open by the first window could stand in the way.
    connectTo(line.devicePath());
    QTRY_COMPARE(logLines(), QStringList{"Подключение...OK"});
}

// Widgets need a QApplication, which QTEST_MAIN creates; the guiless variant would not do here.
QTEST_MAIN(tst_MainWindowExt)
#include "tst_mainwindow_ext.moc"

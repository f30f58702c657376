// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer_ext window at rest: its form, port list, log pane, table and layout.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <qcustomplot.h>

#include "elidinglineedit.h"
#include "extwindowfixture.h"
#include "graph_plotter.h"
#include "mainwindow.h"
#include "portlist.h"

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
    QVERIFY2(w, qPrintable(name));
    // The plot is a QCustomPlot of the window's own kind, which draws the same pictures for less.
    QVERIFY2(w->inherits(qPrintable(className)), w->metaObject()->className());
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

    auto *grid = qobject_cast<QGridLayout *>(child<QWidget>("centralWidget")->layout());
    QVERIFY(grid);
    QCOMPARE(grid->objectName(), QStringLiteral("gridLayout_2"));
    QCOMPARE(grid->rowStretch(4), 20);
    QCOMPARE(grid->columnStretch(0), 20);
    int row, column, rowSpan, columnSpan;
    auto *splitter = child<QSplitter>("splitter_log");
    QVERIFY(splitter);
    grid->getItemPosition(grid->indexOf(splitter), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({2, 0, 4, 5}));
    QCOMPARE(splitter->orientation(), Qt::Vertical);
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
    QCOMPARE(items, PortList::systemPorts());

    qputenv("VIEWER_EXTRA_PORTS", "/tmp/lineA::/dev/serial/by-id/usb-X");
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
    QCOMPARE(cursor.charFormat().background().color(), QColor(Qt::yellow));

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
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 4; ++c)
            QVERIFY(table->item(r, c) && table->item(r, c)->text().isEmpty());
}

void tst_MainWindowExt::visibleObjectsCheckBox()
{
    graph_plotter *plotter = window->graphPlotter();
    QVERIFY(!plotter->Graph(1)->visible());
    child<QCheckBox>("checkBox_VisibleObj")->click();
    QVERIFY(plotter->Graph(1)->visible());
    QVERIFY(!plotter->ValueAxis(1)->visible());
    child<QCheckBox>("checkBox_VisibleObj")->click();
    QVERIFY(!plotter->Graph(1)->visible());
}

void tst_MainWindowExt::longPortNameLeavesTheResultWhole_data()
{
    QTest::addColumn<QString>("ports");
    QTest::addRow("by-id link first") << "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0:/dev/ttyS0";
    QTest::addRow("two by-id links") << "/dev/serial/by-id/usb-Silicon_Labs_CP2102N_USB_to_UART_Bridge_Controller_"
                                        "0001-if00-port0:/dev/serial/by-id/usb-Silicon_Labs_CP2102N_USB_to_UART_"
                                        "Bridge_Controller_0002-if00-port0";
    QTest::addRow("short name") << "/dev/ttyS0";
}

void tst_MainWindowExt::longPortNameLeavesTheResultWhole()
{
    QFETCH(QString, ports);
    delete window;
    qputenv("VIEWER_EXTRA_PORTS", ports.toLocal8Bit());
    window = new MainWindow;
    window->resize(900, 590);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->size(), QSize(900, 590));

    auto *label = child<QLabel>("label_rezult");
    auto *group = child<QGroupBox>("groupBox_4");
    const int widthBefore = label->width();
    // The widest result the frames can carry.
    QVERIFY(QMetaObject::invokeMethod(window, "on_rcvSels", Q_ARG(int, 1), Q_ARG(float, 65535.0f), Q_ARG(float, -51.2f),
                                      Q_ARG(float, 255.0f)));
    QTRY_COMPARE(label->text(), QStringLiteral("Резальтат (D/V/SNR): 65535(см) / -51.2(м/с) / 255 "));
    QApplication::processEvents();
    QCOMPARE(label->width(), widthBefore);
    QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
             qPrintable(QString::number(label->contentsRect().width())));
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
        QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
        QVERIFY2(shown.startsWith(QStringLiteral("/d")), qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral("port0")), qPrintable(shown));
    } else {
        QCOMPARE(shown, first);
    }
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
    QTRY_COMPARE(window->height(), 900);
    QCOMPARE(log->height(), 75);
    const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
    splitter->setSizes({total - 200, 200});
    QTRY_COMPARE(log->height(), 200);
    // A taller window grows the plot, not the log.
    window->resize(900, 1000);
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
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    table->setCurrentCell(0, 1);
    table->setFocus();
    QTest::keyClick(table, Qt::Key_F2);
    QTest::keyClicks(table, QStringLiteral("99"));
    QTest::keyClick(table, Qt::Key_Return);
    QVERIFY(!table->findChild<QLineEdit *>());
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("1234"));
}

QTEST_MAIN(tst_MainWindowExt)
#include "tst_mainwindow_ext.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/windowactions.h"

#include <QAbstractButton>
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include "serial/linkaddress.h"
#include "window/commandline.h"

// Adds the link and help menus to a window and supplies the texts about the program and its line.
// The link actions hold no logic of their own: they click the window's buttons, so menu, shortcut
// and button take the same path. The about text is put together anew at each opening from the port
// last given to setPort(). describeLine() is static and uses none of this state.
WindowActions::WindowActions(QMainWindow *window, QAbstractButton *connectButton, QAbstractButton *scanButton,
                             const QString &programName, const QString &lineSettings)
    : QObject(window)
    , window(window)
    , programName(programName)
    , lineSettings(lineSettings)
{
    QMenu *link = window->menuBar()->addMenu(tr("&Связь"));
    connectToggle = link->addAction(tr("Подключить / отключить"));
    connectToggle->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // click() does nothing on a disabled button, so the action follows the button's state without
    // being disabled itself.
    connect(connectToggle, &QAction::triggered, connectButton, &QAbstractButton::click);
    rescan = link->addAction(tr("Обновить список портов"));
    rescan->setShortcut(QKeySequence(Qt::Key_F5));
    connect(rescan, &QAction::triggered, scanButton, &QAbstractButton::click);

    QMenu *help = window->menuBar()->addMenu(tr("&Справка"));
    about = help->addAction(tr("О программе..."));
    connect(about, &QAction::triggered, this, &WindowActions::showAbout);

    // Menu actions answer their keys only while the menu bar is shown; these must work anyway.
    window->addAction(connectToggle);
    window->addAction(rescan);
}

void WindowActions::setPort(const QString &name)
{
    port = name;
}

// The names go into one arg() call, which replaces all places in a single pass; a "%1" inside a
// port name is therefore left alone.
QString WindowActions::aboutText() const
{
    if (LinkAddress::isNetwork(port))
        return tr("%1, версия %2\n\nНастройки линии: задаёт сервер, к которому ведёт сетевой порт %3 "
                  "(у последовательного порта: %4).\nПрограмма только читает порт и ничего не отправляет "
                  "устройству.")
                .arg(programName, CommandLine::version(), port, lineSettings);
    return tr("%1, версия %2\n\nНастройки линии: %3.\nПрограмма только читает порт и ничего не отправляет "
              "устройству.")
            .arg(programName, CommandLine::version(), lineSettings);
}

void WindowActions::showAbout()
{
    auto *box = new QMessageBox(QMessageBox::Information, tr("О программе %1").arg(programName), aboutText(),
                                QMessageBox::Ok, window);
    box->setObjectName(QStringLiteral("aboutBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the window's events go on while the box is shown. The box deletes
    // itself on closing, as no pointer to it is kept.
    box->open();
}

// Values not listed here read as no parity, one stop bit and no flow control.
QString WindowActions::describeLine(const serialPortSettings_t &line)
{
    QString parityLetter = QStringLiteral("N");
    QString parity = tr("без чётности");
    switch (line.parity) {
    case QSerialPort::EvenParity:
        parityLetter = QStringLiteral("E");
        parity = tr("чётность");
        break;
    case QSerialPort::OddParity:
        parityLetter = QStringLiteral("O");
        parity = tr("нечётность");
        break;
    case QSerialPort::SpaceParity:
        parityLetter = QStringLiteral("S");
        parity = tr("бит чётности 0");
        break;
    case QSerialPort::MarkParity:
        parityLetter = QStringLiteral("M");
        parity = tr("бит чётности 1");
        break;
    default:
        break;
    }
    QString stopDigits = QStringLiteral("1");
    QString stop = tr("1 стоповый бит");
    if (line.stopBits == QSerialPort::TwoStop) {
        stopDigits = QStringLiteral("2");
        stop = tr("2 стоповых бита");
    } else if (line.stopBits == QSerialPort::OneAndHalfStop) {
        stopDigits = QStringLiteral("1.5");
        stop = tr("1,5 стоповых бита");
    }
    QString flow = tr("без управления потоком");
    if (line.flowControl == QSerialPort::HardwareControl)
        flow = tr("аппаратное управление потоком");
    else if (line.flowControl == QSerialPort::SoftwareControl)
        flow = tr("программное управление потоком");
    const int data = int(line.dataBits);
    // Each single arg() fills the lowest place still open, so the order of the calls matters. 9600
    // baud with 8 data bits, even parity and two stop bits puts 9600 in %1, "8E2" in %2 and 8 in
    // %3; the last call fills %4 to %6 with the worded parity, stop bits and flow control.
    return tr("%1 бод, %2 (%3 бит данных, %4, %5), %6")
            .arg(line.baudRate)
            .arg(QString::number(data) + parityLetter + stopDigits)
            .arg(data)
            .arg(parity, stop, flow);
}

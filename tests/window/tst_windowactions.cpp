// SPDX-License-Identifier: GPL-3.0-or-later
// The About box's line settings, told from the settings the link opens with.
#include <QtTest>

#include "serial/linesettings.h"
#include "window/windowactions.h"

// Checks the Russian text that WindowActions::describeLine() gives for the settings of a serial
// line. The data function fills rows of settings and expected text, and QtTest runs
// lineDescription() once for each row, comparing the whole string. The metatype declaration comes
// first because a test column holds its values as QVariant.
Q_DECLARE_METATYPE(serialPortSettings_t)

class tst_WindowActions : public QObject
{
    Q_OBJECT

private slots:
    void lineDescription_data();
    void lineDescription();
};

void tst_WindowActions::lineDescription_data()
{
    QTest::addColumn<serialPortSettings_t>("line");
    QTest::addColumn<QString>("text");

    QTest::addRow("the tracker's line")
            << LineSettings::tracker(QString())
            << QStringLiteral("115200 бод, 8N2 (8 бит данных, без чётности, 2 стоповых бита), без управления потоком");
    QTest::addRow("the height sensor's line")
            << LineSettings::height(QString())
            << QStringLiteral("115200 бод, 8N1 (8 бит данных, без чётности, 1 стоповый бит), без управления потоком");

    serialPortSettings_t other;
    other.baudRate = 9600;
    other.dataBits = QSerialPort::Data7;
    other.parity = QSerialPort::EvenParity;
    other.stopBits = QSerialPort::OneAndHalfStop;
    other.flowControl = QSerialPort::HardwareControl;
    QTest::addRow("7E1.5 with hardware flow control")
            << other
            << QStringLiteral(
                       "9600 бод, 7E1.5 (7 бит данных, чётность, 1,5 стоповых бита), аппаратное управление потоком");
    // The row above holds its own copy, so the struct can be changed for the next one. Speed and
    // data bits stay at 9600 and 7: only parity, stop bits and flow control change, which turns
    // 7E1.5 into 7O2.
    other.parity = QSerialPort::OddParity;
    other.stopBits = QSerialPort::TwoStop;
    other.flowControl = QSerialPort::SoftwareControl;
    QTest::addRow("7O2 with software flow control")
            << other
            << QStringLiteral(
                       "9600 бод, 7O2 (7 бит данных, нечётность, 2 стоповых бита), программное управление потоком");
}

void tst_WindowActions::lineDescription()
{
    QFETCH(serialPortSettings_t, line);
    QFETCH(QString, text);
    QCOMPARE(WindowActions::describeLine(line), text);
}

// describeLine() is called without any window, so a core application is enough and no display is
// needed.
QTEST_GUILESS_MAIN(tst_WindowActions)
#include "tst_windowactions.moc"

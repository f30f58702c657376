// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TESTPORTSETTINGS_H
#define TESTPORTSETTINGS_H

#include <QString>

#include "serial/serialworker.h"

// The device's line settings (8 data bits, no parity, two stop bits) on the named port.
inline serialPortSettings_t settingsFor(const QString &name, qint32 baud = 115200)
{
    serialPortSettings_t s;
    s.name = name;
    s.baudRate = baud;
    s.dataBits = QSerialPort::Data8;
    s.parity = QSerialPort::NoParity;
    s.stopBits = QSerialPort::TwoStop;
    s.flowControl = QSerialPort::NoFlowControl;
    return s;
}

#endif // TESTPORTSETTINGS_H

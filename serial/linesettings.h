// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LINESETTINGS_H
#define LINESETTINGS_H

#include "serial/serialportsettings.h"

// The fixed line settings of the two devices: the tracker (viewer_ext) talks 8N2, the height
// sensor (viewer) 8N1, both at 115200 baud without flow control.
namespace LineSettings {

inline serialPortSettings_t tracker(const QString &port)
{
    serialPortSettings_t s;
    s.name = port;
    s.baudRate = 115200;
    s.dataBits = QSerialPort::Data8;
    s.parity = QSerialPort::NoParity;
    s.stopBits = QSerialPort::TwoStop;
    s.flowControl = QSerialPort::NoFlowControl;
    return s;
}

inline serialPortSettings_t height(const QString &port)
{
    serialPortSettings_t s = tracker(port);
    s.stopBits = QSerialPort::OneStop;
    return s;
}

} // namespace LineSettings

#endif // LINESETTINGS_H

// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SERIALPORTSETTINGS_H
#define SERIALPORTSETTINGS_H

#include <QSerialPort>
#include <QString>

// What to open and how; filled by the caller before every connect request.
struct serialPortSettings_t
{
    QString name;
    qint32 baudRate = 115200;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    QSerialPort::FlowControl flowControl = QSerialPort::NoFlowControl;
};

#endif // SERIALPORTSETTINGS_H

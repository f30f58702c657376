// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LINKMESSAGES_H
#define LINKMESSAGES_H

#include <QString>

// What the programs tell the operator about the link, in plain words of the program's language:
// why a port did not open, why a link was lost, that a line has no modem control lines. The
// windows' log and the headless decoder both take their words from here.
class LinkMessages
{
public:
    // The reason a port did not open; `kind` is a SerialWorker::OpenFailure. Lower case: it
    // continues "Ошибка подключения к порту".
    static QString openFailure(const QString &port, int kind, const QString &detail);
    // A whole line: "Ошибка подключения к порту: " and the reason.
    static QString openFailureLine(const QString &port, int kind, const QString &detail);
    static QString lost(const QString &port, const QString &reason);
    // Why an open port stopped working: `error` is a QSerialPort::SerialPortError, `detail` the
    // port's own text. A reason for lost().
    static QString portLoss(int error, const QString &detail);
    // Why a link to a serial server ended: `error` is a QAbstractSocket::SocketError.
    static QString serverLoss(int error, const QString &detail);
    static QString noModemLines(const QString &port);
    // What an RFC 2217 server says its serial line runs at ("115200 бод, 8N2"); `parity` is a
    // QSerialPort::Parity, `stopBits` a QSerialPort::StopBits.
    static QString serverLine(const QString &port, qint32 baudRate, int dataBits, int parity, int stopBits);
    // What is wrong with an RFC 2217 server: `kind` is a SerialWorker::ServerTrouble, `detail` its
    // figure (the bytes dropped, the seconds waited) or the settings not taken.
    static QString serverTrouble(const QString &port, int kind, const QString &detail);
};

#endif // LINKMESSAGES_H

// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/linkmessages.h"

#include <QAbstractSocket>
#include <QCoreApplication>
#include <QSerialPort>

#include "serial/serialworker.h"

// Turns the plain int codes of the link layer into Russian sentences for the operator. The
// functions keep no state: a switch picks a template, translate() looks it up under
// "LinkMessages", and arg() puts in the port and the detail. Switches over these codes have a
// default, so an unknown number still gives a text. portLoss() and serverLoss() give the reason
// that lost() puts in brackets, and openFailureLine() builds on openFailure(). The Russian
// literals are also the lookup keys, so rewording one detaches its existing translation.
QString LinkMessages::openFailure(const QString &port, int kind, const QString &detail)
{
    switch (kind) {
    case SerialWorker::NoSuchPort:
        return QCoreApplication::translate("LinkMessages", "порт %1 не найден").arg(port);
    case SerialWorker::PortBusy:
        return QCoreApplication::translate("LinkMessages", "порт %1 занят другой программой").arg(port);
    case SerialWorker::PermissionDenied:
        return QCoreApplication::translate("LinkMessages",
                                           "нет доступа к порту %1; добавьте пользователя в группу dialout "
                                           "(sudo usermod -aG dialout $USER) и войдите в систему заново")
                .arg(port);
    // The detail is left out: the worker sends a fixed English hint with this kind, and the
    // template itself names both address forms and the port range.
    case SerialWorker::BadAddress:
        return QCoreApplication::translate("LinkMessages",
                                           "адрес %1 не понят: нужен tcp://УЗЕЛ:ПОРТ или rfc2217://УЗЕЛ:ПОРТ, "
                                           "порт от 1 до 65535")
                .arg(port);
    // Both texts go into one arg() call, which fills the places in a single pass: a "%2" inside
    // the port name stays as it is instead of being taken for the place of the detail.
    case SerialWorker::HostNotFound:
        return QCoreApplication::translate("LinkMessages", "сервер %1 не найден (%2)").arg(port, detail);
    case SerialWorker::ServerRefused:
        return QCoreApplication::translate("LinkMessages",
                                           "сервер %1 отказал в подключении: на этом порту ничего не слушает (%2)")
                .arg(port, detail);
    case SerialWorker::ServerSilent:
        return QCoreApplication::translate("LinkMessages", "сервер %1 не отвечает, попытка прекращена (%2)")
                .arg(port, detail);
    // Takes OtherOpenFailure too. When the port opened but refused its settings, the detail is the
    // worker's whole configuration message, not just the port's error text.
    default:
        return QCoreApplication::translate("LinkMessages", "порт %1 не открывается (%2)").arg(port, detail);
    }
}

QString LinkMessages::openFailureLine(const QString &port, int kind, const QString &detail)
{
    // With port "COM7" and NoSuchPort this gives "Ошибка подключения к порту: порт COM7 не
    // найден". The reason is a text of its own in the translation, so it has to read well both
    // alone and after the colon.
    return QCoreApplication::translate("LinkMessages", "Ошибка подключения к порту") + QStringLiteral(": ")
            + openFailure(port, kind, detail);
}

QString LinkMessages::lost(const QString &port, const QString &reason)
{
    return QCoreApplication::translate("LinkMessages", "Связь с портом %1 потеряна (%2)").arg(port, reason);
}

QString LinkMessages::portLoss(int error, const QString &detail)
{
    switch (error) {
    // A device pulled out can show up as either error, so both share one text.
    case QSerialPort::DeviceNotFoundError:
    case QSerialPort::ResourceError:
        return QCoreApplication::translate("LinkMessages", "устройство отключено или перестало отвечать: %1")
                .arg(detail);
    case QSerialPort::PermissionError:
        return QCoreApplication::translate("LinkMessages", "доступ к порту потерян: %1").arg(detail);
    case QSerialPort::ReadError:
        return QCoreApplication::translate("LinkMessages", "порт не читается: %1").arg(detail);
    // SerialWorker begins a loss only for the four errors named above; another code gets the
    // port's own text unchanged.
    default:
        return detail;
    }
}

QString LinkMessages::serverLoss(int error, const QString &detail)
{
    switch (error) {
    // The detail is not shown: SerialWorker::onSocketDisconnected() passes an empty one with this
    // code, so the sentence has to be complete without it.
    case QAbstractSocket::RemoteHostClosedError:
        return QCoreApplication::translate("LinkMessages", "сервер закрыл соединение");
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::SocketTimeoutError:
        return QCoreApplication::translate("LinkMessages", "сервер или сеть перестали отвечать: %1").arg(detail);
    default:
        return QCoreApplication::translate("LinkMessages", "ошибка сети: %1").arg(detail);
    }
}

QString LinkMessages::noModemLines(const QString &port)
{
    // Worded as a note, not an error: after a refused DTR the worker clears the port's error and
    // keeps the port open.
    return QCoreApplication::translate("LinkMessages",
                                       "Примечание: у линии %1 нет линий управления модемом, DTR не выставлен")
            .arg(port);
}

QString LinkMessages::serverLine(const QString &port, qint32 baudRate, int dataBits, int parity, int stopBits)
{
    // Stays "?" for a parity that no case below names, so the line is still written.
    QChar parityLetter = QLatin1Char('?');
    switch (parity) {
    case QSerialPort::NoParity:
        parityLetter = QLatin1Char('N');
        break;
    case QSerialPort::EvenParity:
        parityLetter = QLatin1Char('E');
        break;
    case QSerialPort::OddParity:
        parityLetter = QLatin1Char('O');
        break;
    case QSerialPort::SpaceParity:
        parityLetter = QLatin1Char('S');
        break;
    case QSerialPort::MarkParity:
        parityLetter = QLatin1Char('M');
        break;
    default:
        break;
    }
    // OneStop and TwoStop have the values 1 and 2 and can be printed as numbers; OneAndHalfStop
    // has the value 3 and would read as three stop bits.
    const QString stop = stopBits == QSerialPort::OneAndHalfStop ? QStringLiteral("1.5") : QString::number(stopBits);
    return QCoreApplication::translate("LinkMessages", "Сервер %1 сообщил настройки своей линии: %2 бод, %3%4%5")
            .arg(port)
            .arg(baudRate)
            .arg(dataBits)
            .arg(parityLetter)
            .arg(stop);
}

QString LinkMessages::serverTrouble(const QString &port, int kind, const QString &detail)
{
    switch (kind) {
    case SerialWorker::UnendedSubnegotiation:
        return QCoreApplication::translate("LinkMessages",
                                           "Сервер %1 прислал команду telnet без конца; она отброшена после %2 байт, "
                                           "данные после неё принимаются")
                .arg(port, detail);
    case SerialWorker::ImplausibleSettings:
        return QCoreApplication::translate("LinkMessages", "Сервер %1 сообщил неправдоподобные настройки линии: %2")
                .arg(port, detail);
    // SettingsUnanswered has no case of its own and ends here. A kind added to the enumeration
    // needs a case above, or it is told as a missing answer.
    default:
        return QCoreApplication::translate("LinkMessages",
                                           "Сервер %1 не ответил за %2 с на запрос настроек своей линии")
                .arg(port, detail);
    }
}

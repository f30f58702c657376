/*
 * Words the operator's messages about a port: a failure to open, a lost link and missing modem
 * lines. openFailure() picks its sentence by the SerialWorker error kind, and openFailureLine()
 * puts a heading before that same sentence.
 */
#include "linkmessages.h"

#include <QCoreApplication>

#include "serialworker.h"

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
    // A kind without a sentence of its own shows the detail text; the cases above drop it, as
    // their wording already gives the cause.
    default:
        // The two-argument arg() fills both places in one pass, so a "%2" inside the port name is
        // not taken for a placeholder.
        return QCoreApplication::translate("LinkMessages", "порт %1 не открывается (%2)").arg(port, detail);
    }
}

QString LinkMessages::openFailureLine(const QString &port, int kind, const QString &detail)
{
    return QCoreApplication::translate("LinkMessages", "Ошибка подключения к порту") + QStringLiteral(": ")
            + openFailure(port, kind, detail);
}

QString LinkMessages::lost(const QString &port, const QString &reason)
{
    return QCoreApplication::translate("LinkMessages", "Связь с портом %1 потеряна (%2)").arg(port, reason);
}

QString LinkMessages::noModemLines(const QString &port)
{
    return QCoreApplication::translate("LinkMessages",
                                       "Примечание: у линии %1 нет линий управления модемом, DTR не выставлен")
            .arg(port);
}

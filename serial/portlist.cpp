// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/portlist.h"

#include <QRegularExpression>
#include <QSerialPortInfo>

// Gathers port names afresh at each call, those from the environment before the system's. A name
// found in both stays twice.
QStringList PortList::names()
{
    return extraPorts() + systemPorts();
}

QStringList PortList::extraPorts()
{
    const QString value = QString::fromLocal8Bit(qgetenv("VIEWER_EXTRA_PORTS"));
    // A network port keeps its own colons: "tcp://host:2000" and "rfc2217://[::1]:2000" are one name.
    static const QRegularExpression name(QStringLiteral("(?:tcp|rfc2217)://(?:\\[[^\\]]*\\]|[^:]*)(?::\\d*)?|[^:]+"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    QRegularExpressionMatchIterator it = name.globalMatch(value);
    while (it.hasNext())
        names.append(it.next().captured(0));
    return names;
}

QStringList PortList::systemPorts()
{
    QStringList names;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports)
        names.append(info.portName());
    return names;
}

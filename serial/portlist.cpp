#include "portlist.h"

#include <QSerialPortInfo>

#include "qtcompat.h"

QStringList PortList::names()
{
    return extraPorts() + systemPorts();
}

QStringList PortList::extraPorts()
{
    const QString value = QString::fromLocal8Bit(qgetenv("VIEWER_EXTRA_PORTS"));
    return value.split(QLatin1Char(':'), QtCompat::skipEmptyParts);
}

QStringList PortList::systemPorts()
{
    QStringList names;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports)
        names.append(info.portName());
    return names;
}

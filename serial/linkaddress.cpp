// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/linkaddress.h"

bool LinkAddress::isNetwork(const QString &name)
{
    return name.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive)
            || name.startsWith(QLatin1String("rfc2217://"), Qt::CaseInsensitive);
}

LinkAddress LinkAddress::parse(const QString &name)
{
    LinkAddress a;
    if (!isNetwork(name))
        return a;
    const int schemeEnd = name.indexOf(QLatin1String("://"));
    // Only two schemes pass isNetwork(), so a third one added there would end up as Rfc2217 here.
    a.kind = name.left(schemeEnd).compare(QLatin1String("tcp"), Qt::CaseInsensitive) == 0 ? Tcp : Rfc2217;
    const QString rest = name.mid(schemeEnd + 3);

    // An IPv6 address is written in brackets, so that its colons are not taken for the port's.
    QString host;
    QString port;
    if (rest.startsWith(QLatin1Char('['))) {
        // "[::1]:80" has close at 4, giving host "::1" and port "80"; without "]:" both stay empty
        // and fail below.
        const int close = rest.indexOf(QLatin1Char(']'));
        if (close > 0 && rest.mid(close + 1).startsWith(QLatin1Char(':'))) {
            host = rest.mid(1, close - 1);
            port = rest.mid(close + 2);
        }
    } else {
        const int colon = rest.indexOf(QLatin1Char(':'));
        // A second colon means an unbracketed IPv6 address, whose port cannot be told apart.
        if (colon >= 0 && rest.lastIndexOf(QLatin1Char(':')) == colon) {
            host = rest.left(colon);
            port = rest.mid(colon + 1);
        }
    }

    // toUInt alone would also take "+80" or " 80".
    bool digitsOnly = !port.isEmpty() && port.size() <= 5;
    for (const QChar c : port)
        digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    // Refused text becomes 0, which the range check rejects, as it does "99999".
    const uint number = digitsOnly ? port.toUInt() : 0;
    const bool hostOk = !host.isEmpty() && !host.contains(QLatin1Char('/')) && !host.contains(QLatin1Char(' '));
    a.valid = hostOk && number >= 1 && number <= 65535;
    // kind is already set for a malformed address, so it does not imply valid.
    if (a.valid) {
        a.host = host;
        a.port = quint16(number);
    }
    return a;
}

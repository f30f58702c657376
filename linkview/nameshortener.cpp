// SPDX-License-Identifier: GPL-3.0-or-later
#include "linkview/nameshortener.h"

#include <QFontMetrics>
#include <QRegularExpression>

namespace {

const QChar ellipsis(0x2026);

} // namespace

QString NameShortener::device(const QString &port)
{
    const int slash = port.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || slash == port.size() - 1)
        return port;
    return ellipsis + port.mid(slash);
}

QString NameShortener::port(const QString &port, const QFontMetrics &metrics, int width)
{
    const QString shown = device(port);
    if (metrics.horizontalAdvance(shown) <= width)
        return shown;
    // What tells two adapters of one make apart is at the end (serial number, interface); the start
    // keeps a little of the make.
    // Only a wide room keeps some of the make at the start.
    const int headRoom = width >= 40 * metrics.averageCharWidth() ? width / 6 : 0;
    int head = 0;
    while (head < shown.size() && metrics.horizontalAdvance(shown.left(head + 1)) <= headRoom)
        ++head;
    const int tailRoom = width - metrics.horizontalAdvance(shown.left(head) + ellipsis);
    int tail = 0;
    while (tail < shown.size() - head - 1 && metrics.horizontalAdvance(shown.right(tail + 1)) <= tailRoom)
        ++tail;
    return shown.left(head) + ellipsis + shown.right(tail);
}

QString NameShortener::file(const QString &name, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(name) <= width)
        return name;
    // Both the graph files' way of writing it and the dashed one of older recordings.
    static const QRegularExpression stamp(
            QStringLiteral("\\d{4}[-_]\\d\\d[-_]\\d\\d[ _T]\\d\\d[-_:]?\\d\\d[-_:]?\\d\\d"));
    const QRegularExpressionMatch m = stamp.match(name);
    if (!m.hasMatch())
        return metrics.elidedText(name, Qt::ElideMiddle, qMax(0, width));
    const QString lead = m.capturedStart() > 0 ? QString(ellipsis) : QString();
    const QString rest = name.mid(m.capturedEnd());
    const QString kept = lead + m.captured();
    // The stamp stays whole even where it does not fit; what follows it gives way first.
    const int room = width - metrics.horizontalAdvance(kept);
    if (rest.isEmpty())
        return kept;
    if (room < metrics.horizontalAdvance(ellipsis))
        return kept + ellipsis;
    return kept + metrics.elidedText(rest, Qt::ElideRight, room);
}

QString NameShortener::text(const QString &text, const QFontMetrics &metrics, int width)
{
    return metrics.elidedText(text, Qt::ElideRight, qMax(0, width));
}

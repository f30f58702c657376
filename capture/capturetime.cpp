// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/capturetime.h"

#include <QDateTime>
#include <QTime>

#include <cmath>

// Tries a plain number first, then a date and time, then a time of day, so "15" means seconds; the
// result is µs from startMs, negative for earlier moments.
bool CaptureTime::parse(const QString &input, qint64 startMs, qint64 *micros)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return false;
    bool number = false;
    const double seconds = text.toDouble(&number);
    if (number) {
        if (!std::isfinite(seconds) || std::fabs(seconds) > 1e12)
            return false;
        *micros = qint64(std::llround(seconds * 1e6));
        return true;
    }
    if (text.contains(QLatin1Char('T')) || text.count(QLatin1Char('-')) >= 2) {
        QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!at.isValid())
            at = QDateTime::fromString(text, Qt::ISODate);
        if (!at.isValid())
            return false;
        *micros = (at.toMSecsSinceEpoch() - startMs) * 1000;
        return true;
    }
    QTime time = QTime::fromString(text, QStringLiteral("H:mm:ss.zzz"));
    if (!time.isValid())
        time = QTime::fromString(text, QStringLiteral("H:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(text, QStringLiteral("H:mm"));
    if (!time.isValid())
        return false;
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(startMs);
    QDateTime at(start.date(), time);
    // Without a date, a time before the start belongs to the next day: for a start at 23:50,
    // "0:10" gives 20 minutes, 1200000000 µs.
    if (at < start)
        at = QDateTime(start.date().addDays(1), time);
    *micros = (at.toMSecsSinceEpoch() - startMs) * 1000;
    return true;
}

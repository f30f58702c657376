// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/frameerrors.h"

#include <QRegularExpression>

// Adds the errors logged line by line to those folded into summary lines. A kind missing from a
// summary's brackets gives an empty capture, which toInt() turns into 0: "(CRC: 3)" adds 3 to crc
// and nothing to end.
FrameErrors FrameErrors::inLog(const QString &log)
{
    FrameErrors e;
    e.end = log.count(QStringLiteral("Ошибка EndSequence!!!"));
    e.crc = log.count(QStringLiteral("Ошибка CRC!!!"));
    static const QRegularExpression summary(QStringLiteral("Ещё таких строк за секунду: \\d+ \\(([^)]*)\\)"));
    static const QRegularExpression end(QStringLiteral("EndSequence: (\\d+)"));
    static const QRegularExpression crc(QStringLiteral("CRC: (\\d+)"));
    for (auto it = summary.globalMatch(log); it.hasNext();) {
        const QString parts = it.next().captured(1);
        ++e.summaries;
        e.end += end.match(parts).captured(1).toInt();
        e.crc += crc.match(parts).captured(1).toInt();
    }
    return e;
}

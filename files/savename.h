// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SAVENAME_H
#define SAVENAME_H

#include <QDateTime>
#include <QString>

// The names the windows suggest for what they save: the local date and time written as the graph
// files write theirs, then the kind, e.g. "2026_12_13 22_49_34_rx.vcap". One scheme, so that a
// folder of recordings, tables and pictures sorts by time and each file tells what it holds.
class SaveName
{
public:
    static QString stamped(const QString &kindAndSuffix, const QDateTime &when = QDateTime::currentDateTime());
    static QString stampFormat() { return QStringLiteral("yyyy_MM_dd HH_mm_ss"); }
};

#endif // SAVENAME_H

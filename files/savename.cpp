// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/savename.h"

// Year-first, zero-padded fields make alphabetical order the order of time.
QString SaveName::stamped(const QString &kindAndSuffix, const QDateTime &when)
{
    return when.toString(stampFormat()) + QLatin1Char('_') + kindAndSuffix;
}

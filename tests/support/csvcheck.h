// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CSVCHECK_H
#define CSVCHECK_H

#include <QJsonObject>
#include <QString>

// Reads a CSV file with Python's csv module (tests/support/csvcheck.py) the way a user's script would.
// Returns its findings (header, rows, bad_rows, epoch_ms, pandas_shape), or an empty object with
// the reason in `error`.
class CsvCheck
{
public:
    static QJsonObject read(const QString &fileName, QString *error);
};

#endif // CSVCHECK_H

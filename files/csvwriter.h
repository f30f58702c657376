// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CSVWRITER_H
#define CSVWRITER_H

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include "files/atomicfile.h"

// Comma-separated text that spreadsheets, Python's csv module and pandas read as it is: one
// header line, one line per row, a point as decimal separator whatever the locale, fields with a
// comma, a quote or a line break quoted. The file appears under its name only when complete.
class CsvWriter
{
    Q_DECLARE_TR_FUNCTIONS(CsvWriter)

public:
    explicit CsvWriter(const QString &fileName);

    // Opens the temporary file and writes the header line.
    bool begin(const QStringList &header);
    void addRow(const QStringList &fields);
    // Gives the file its name; false (with errorString) when anything on the way failed.
    bool commit();
    QString errorString() const { return error; }
    qint64 rows() const { return rowCount; }

    // Wall-clock time as ISO 8601 with milliseconds and the local offset from UTC.
    static QString isoTime(qint64 msSinceEpoch);
    // The same text, for a row of this file: rows of one second share the expensive part.
    QString timeText(qint64 msSinceEpoch);
    // The shortest text that reads back as the same number; a value widened from a float is
    // written as that float (350.2, not 350.20001220703125).
    static QString number(double value);
    // The one log line about an export: where it went and how many rows, or why it failed.
    static QString savedLine(const QString &fileName, qint64 rows);
    static QString failedLine(const QString &fileName, const QString &why);

private:
    void writeLine(const QStringList &fields);
    void flushBuffer();

    AtomicFile file;
    QByteArray buffer;
    QString error;
    qint64 rowCount = 0;
    bool failed = false;
    qint64 cachedSecond = 0;
    bool cached = false;
    QString cachedHead; // up to the decimal point
    QString cachedTail; // the offset
};

#endif // CSVWRITER_H

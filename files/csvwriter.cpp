// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/csvwriter.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <charconv>
#include <cmath>

namespace {

// Collects CSV lines in memory and hands them to an AtomicFile in blocks, so that a row seldom
// costs a write of its own. Calls go in order: begin, then addRow for each row, then commit, which
// writes what is left in the buffer and gives the file its name. The first failure sets a flag
// that makes later lines do nothing, and its reason stays for errorString.
constexpr int flushBytes = 1 << 18;

QString quoted(const QString &field)
{
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"')) && !field.contains(QLatin1Char('\n'))
        && !field.contains(QLatin1Char('\r')))
        return field;
    QString out = field;
    // Inner quotes are doubled before the outer pair goes on: a"b becomes "a""b".
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

} // namespace

CsvWriter::CsvWriter(const QString &fileName)
    : file(fileName)
{
}

bool CsvWriter::begin(const QStringList &header)
{
    if (!file.open()) {
        failed = true;
        error = file.error();
        return false;
    }
    writeLine(header);
    return true;
}

void CsvWriter::addRow(const QStringList &fields)
{
    writeLine(fields);
    ++rowCount;
}

void CsvWriter::writeLine(const QStringList &fields)
{
    if (failed)
        return;
    for (int i = 0; i < fields.size(); ++i) {
        if (i)
            buffer.append(',');
        buffer.append(quoted(fields.at(i)).toUtf8());
    }
    buffer.append('\n');
    if (buffer.size() >= flushBytes)
        flushBuffer();
}

void CsvWriter::flushBuffer()
{
    if (failed || buffer.isEmpty())
        return;
    if (!file.write(buffer)) {
        failed = true;
        error = file.error();
    }
    buffer.clear();
}

bool CsvWriter::commit()
{
    flushBuffer();
    // After a failed flush the file's own commit is skipped, and the reason already stored is not
    // overwritten.
    if (failed || !file.commit()) {
        if (!failed)
            error = file.error();
        failed = true;
        return false;
    }
    return true;
}

QString CsvWriter::isoTime(qint64 msSinceEpoch)
{
    QDateTime local = QDateTime::fromMSecsSinceEpoch(msSinceEpoch);
    // An explicit offset, so that the text names one instant wherever it is read.
    local.setOffsetFromUtc(local.offsetFromUtc());
    return local.toString(Qt::ISODateWithMs);
}

QString CsvWriter::timeText(qint64 msSinceEpoch)
{
    qint64 second = msSinceEpoch / 1000;
    // Division truncates towards zero, so a time before 1970 moves down one second: -1 ms gives
    // second -1 and milli 999, not a negative fraction.
    if (msSinceEpoch % 1000 < 0)
        --second;
    const int milli = int(msSinceEpoch - second * 1000);
    if (!cached || second != cachedSecond) {
        const QString whole = isoTime(second * 1000);
        const int dot = whole.indexOf(QLatin1Char('.'));
        if (dot < 0)
            return isoTime(msSinceEpoch);
        cachedHead = whole.left(dot + 1);
        // Skips the three digits after the point, which timeText fills in for each row.
        cachedTail = whole.mid(dot + 4);
        cachedSecond = second;
        cached = true;
    }
    return cachedHead + QStringLiteral("%1").arg(milli, 3, 10, QLatin1Char('0')) + cachedTail;
}

QString CsvWriter::number(double value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("nan") : value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    char text[40];
    // A value that survives the trip through float gets the float's shortest digits; the double
    // 0.1 does not survive it and is written as a double.
    const auto narrow = static_cast<float>(value);
    const std::to_chars_result end = double(narrow) == value ? std::to_chars(text, text + sizeof text, narrow)
                                                             : std::to_chars(text, text + sizeof text, value);
    // to_chars writes no terminating zero, so the length comes from its end pointer.
    return QString::fromLatin1(text, int(end.ptr - text));
}

QString CsvWriter::savedLine(const QString &fileName, qint64 rows)
{
    return tr("CSV сохранён: %1, строк данных: %2")
            .arg(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()))
            .arg(rows);
}

QString CsvWriter::failedLine(const QString &fileName, const QString &why)
{
    return tr("Ошибка: CSV не сохранён: %1: %2")
            .arg(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()), why);
}

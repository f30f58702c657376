// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/decode/csvout.h"

#include <QDateTime>

#include <charconv>
#include <cmath>

#include "files/csvwriter.h"
#include "tools/decode/outputfile.h"

namespace {

constexpr size_t flushBytes = 64 * 1024;

qint64 floorDiv(qint64 a, qint64 b)
{
    // C++ division rounds towards zero, but times before 1970 need rounding down: -1 ms over 1000
    // gives 0 with remainder -1, corrected to second -1.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

CsvOut::CsvOut(OutputFile &out)
    : out(out)
{
    // The extra room lets a row run past the flush threshold without the buffer growing at once.
    buffer.reserve(flushBytes + 1024);
}

// Written even while muted, and not counted in rows().
void CsvOut::header(const char *line)
{
    buffer.append(line);
    buffer.push_back('\n');
}

void CsvOut::setTime(qint64 msSinceEpoch, double seconds)
{
    timeKnown = true;
    timeMs = msSinceEpoch;
    timeSeconds = seconds;
}

void CsvOut::separate()
{
    // The first field notes where its row begins, so that endRow() can cut a muted row off again.
    if (rowStarted)
        buffer.push_back(',');
    else
        rowStart = buffer.size();
    rowStarted = true;
}

void CsvOut::text(const char *value)
{
    separate();
    buffer.append(value);
}

void CsvOut::integer(qint64 value)
{
    separate();
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, value);
    // to_chars writes no terminating zero; r.ptr marks the end of the digits.
    buffer.append(digits, r.ptr);
}

void CsvOut::number(float value)
{
    separate();
    // The shortest text that reads back as the same float, as the windows' exports write it.
    char digits[32];
    const auto r = std::to_chars(digits, digits + sizeof digits, value);
    buffer.append(digits, r.ptr);
}

void CsvOut::hex(const uchar *bytes, int size)
{
    separate();
    static const char digits[] = "0123456789ABCDEF";
    for (int i = 0; i < size; ++i) {
        if (i > 0)
            buffer.push_back(' ');
        buffer.push_back(digits[bytes[i] >> 4]);
        buffer.push_back(digits[bytes[i] & 0x0F]);
    }
}

void CsvOut::empty()
{
    // An empty field is just its separator.
    separate();
}

void CsvOut::time()
{
    // Two empty fields, because a known time also fills two columns.
    if (!timeKnown) {
        empty();
        empty();
        return;
    }
    const qint64 second = floorDiv(timeMs, 1000);
    if (second != cachedSecond) {
        // The expensive part (date, zone) once a second; the milliseconds per row.
        const std::string iso = CsvWriter::isoTime(second * 1000).toStdString();
        const size_t dot = iso.find('.');
        // The ISO text is split around its three millisecond digits: 12:30:45.000+03:00 gives a
        // head ending in the point and the tail +03:00.
        cachedHead = dot == std::string::npos ? iso : iso.substr(0, dot + 1);
        cachedTail = dot != std::string::npos && dot + 4 <= iso.size() ? iso.substr(dot + 4) : std::string();
        cachedSecond = second;
    }
    separate();
    // Rounding down keeps this within 0 to 999, also before 1970: -1 ms is second -1 and 999 ms.
    const int ms = int(timeMs - second * 1000);
    buffer.append(cachedHead);
    buffer.push_back(char('0' + ms / 100));
    buffer.push_back(char('0' + ms / 10 % 10));
    buffer.push_back(char('0' + ms % 10));
    buffer.append(cachedTail);
    separate();
    char digits[32];
    const auto r = std::to_chars(digits, digits + sizeof digits, timeSeconds);
    buffer.append(digits, r.ptr);
}

void CsvOut::endRow()
{
    if (muted) {
        // Only the current row goes; earlier rows still waiting in the buffer stay, and the row is
        // not counted.
        buffer.resize(rowStart);
        rowStarted = false;
        return;
    }
    buffer.push_back('\n');
    rowStarted = false;
    ++rowCount;
    // The result can be ignored here, since a failure is remembered in writeFailed.
    if (buffer.size() >= flushBytes)
        flush();
}

bool CsvOut::flush()
{
    // After one failed write nothing more is written, yet the buffer is still emptied so it cannot
    // keep growing.
    if (!buffer.empty() && !writeFailed) {
        if (!out.write(buffer.data(), buffer.size()))
            writeFailed = true;
    }
    buffer.clear();
    return !writeFailed;
}

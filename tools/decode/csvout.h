// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CSVOUT_H
#define CSVOUT_H

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <string>

class OutputFile;

// Rows of comma-separated text as the windows' CSV exports write them (a header line, a point as
// decimal separator, ISO 8601 times with milliseconds and the local offset), built in a buffer
// without a QString per field (see docs/performance.md).
class CsvOut
{
public:
    explicit CsvOut(OutputFile &out);
    CsvOut(const CsvOut &) = delete;
    CsvOut &operator=(const CsvOut &) = delete;

    void header(const char *line);
    // The time of the bytes being decoded: wall clock in ms, and seconds since the input's start.
    // Unknown for raw bytes; the time fields stay empty then.
    void setTime(qint64 msSinceEpoch, double seconds);
    void clearTime() { timeKnown = false; }

    // Fields of one row; each call after the first of a row puts a comma before its field.
    void text(const char *value);
    void integer(qint64 value);
    void number(float value);
    void hex(const uchar *bytes, int size);
    void empty();
    void time();
    void endRow();
    // While muted, rows are built and dropped: a decode that keeps only a range of its input
    // still decodes all of it.
    void setMuted(bool on) { muted = on; }

    // Pushes the rows out; false once a write failed.
    bool flush();
    bool failed() const { return writeFailed; }
    // Forgets the rows not yet pushed out.
    void drop() { buffer.clear(); }
    qint64 rows() const { return rowCount; }

private:
    void separate();

    OutputFile &out;
    std::string buffer;
    bool rowStarted = false;
    bool muted = false;
    size_t rowStart = 0;
    bool writeFailed = false;
    qint64 rowCount = 0;
    bool timeKnown = false;
    qint64 timeMs = 0;
    double timeSeconds = 0;
    // ISO text of the current second: its head up to the milliseconds and its offset.
    qint64 cachedSecond = -1;
    std::string cachedHead;
    std::string cachedTail;
};

#endif // CSVOUT_H

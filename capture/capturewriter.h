// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CAPTUREWRITER_H
#define CAPTUREWRITER_H

#include <QByteArray>
#include <QFile>
#include <QString>

// Writes a capture file: the received chunks of a session with their arrival times (the format
// is described with CaptureReader). Buffers in memory and writes in large blocks, so a chunk
// costs a copy and no system call; flush() pushes the buffer out (a recorder calls it now and
// then, so that a crash loses little). Every call returns false once a write failed; the reason
// is in errorString() and the file is cut back to the whole records that reached it.
class CaptureWriter
{
public:
    static constexpr int bufferBytes = 64 * 1024;

    CaptureWriter() = default;
    ~CaptureWriter();
    CaptureWriter(const CaptureWriter &) = delete;
    CaptureWriter &operator=(const CaptureWriter &) = delete;

    // Creates or truncates the file and writes the header; `startMsecsSinceEpoch` is the wall
    // clock at time 0 of the records. With `createNew` the file must not exist yet: a name
    // taken meanwhile, or a link put there, is refused rather than followed.
    bool open(const QString &fileName, qint64 startMsecsSinceEpoch, bool createNew = false);
    // `micros` is the arrival time since the start; a chunk longer than the reader's record limit
    // is written as several records with the same time.
    bool write(qint64 micros, const QByteArray &chunk);
    bool flush();
    // Flushes and asks the system to put the file on the disk: a disk that took the bytes into
    // its cache may still refuse them when it writes them out.
    bool sync();
    // Flushes and closes; false if anything written since open() was lost.
    bool close();

    bool isOpen() const { return file.isOpen(); }
    // Whether the last open() created or truncated its file, whatever happened after.
    bool fileMade() const { return made; }
    bool failed() const { return !error.isEmpty(); }
    QString errorString() const { return error; }
    QString fileName() const { return file.fileName(); }
    // Bytes of the file as it will be once flushed, header included.
    qint64 size() const { return written + buffer.size(); }
    // Bytes that reached the file.
    qint64 fileBytes() const { return written; }
    qint64 records() const { return recordCount; }
    qint64 payloadBytes() const { return payload; }

private:
    void append(qint64 micros, const char *data, int size);

    QFile file;
    bool made = false;
    QByteArray buffer;
    qint64 written = 0;
    qint64 recordCount = 0;
    qint64 payload = 0;
    qint64 lastMicros = 0;
    QString error;
};

#endif // CAPTUREWRITER_H

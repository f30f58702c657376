// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CAPTUREREADER_H
#define CAPTUREREADER_H

#include <QByteArray>
#include <QFile>
#include <QString>

// Reads a capture file record by record. The format, all numbers little-endian:
//   header  8 bytes "VNDRCAP\0", uint16 version (1), int64 wall clock of time 0 in ms since
//           the epoch (UTC)
//   record  int64 arrival time in µs since time 0, uint32 length, then length bytes
// Times never go back; a record holds 1..maxRecordBytes bytes.
// A damaged file is read up to the damage: next() returns false, status() says why it stopped
// and errorString() says where. Nothing is allocated beyond one record of maxRecordBytes.
class CaptureReader
{
public:
    static const QByteArray magic;
    static constexpr quint16 version = 1;
    static constexpr int headerBytes = 18;
    static constexpr int recordHeaderBytes = 12;
    static constexpr quint32 maxRecordBytes = 1024 * 1024;

    enum Status {
        Ok,         // reading, or the end was reached cleanly
        OpenFailed, // no such file, no permission, not a regular file
        NotCapture, // too short for a header or a wrong magic
        BadVersion, // a newer format than this program knows
        Truncated,  // the file ends inside a record
        BadLength,  // a length of 0 or beyond maxRecordBytes
        BadTime     // a time before 0 or before the previous record's
    };

    struct Record
    {
        qint64 micros = 0;
        QByteArray bytes;
    };

    CaptureReader() = default;
    CaptureReader(const CaptureReader &) = delete;
    CaptureReader &operator=(const CaptureReader &) = delete;

    // True if the file has a capture header; otherwise status() and errorString() say why.
    bool open(const QString &fileName);
    // The next record, or false at the end or at damage (then status() != Ok).
    bool next(Record *record);
    // Goes on from a record boundary that an earlier read of this file passed: its offset, the
    // records before it and the time of the last of them.
    bool seekTo(qint64 fileOffset, qint64 recordsBefore, qint64 lastMicrosBefore);
    void close();

    // True if the first bytes of the file are the capture magic (the simulator's check).
    static bool isCapture(const QString &fileName);

    bool isOpen() const { return file.isOpen(); }
    Status status() const { return state; }
    bool atEnd() const { return finished; }
    QString errorString() const { return error; }
    QString fileName() const { return file.fileName(); }
    qint64 startMsecsSinceEpoch() const { return startMs; }
    quint16 fileVersion() const { return versionRead; }
    qint64 fileSize() const { return sizeOfFile; }
    // Bytes of the file consumed so far, header included: the progress of a replay.
    qint64 position() const { return offset; }
    qint64 records() const { return recordCount; }
    qint64 payloadBytes() const { return payload; }
    qint64 lastMicros() const { return lastTime; }

private:
    bool fail(Status status, const QString &why);
    bool readExactly(char *data, qint64 size, qint64 *got);

    QFile file;
    Status state = Ok;
    bool finished = false;
    QString error;
    qint64 startMs = 0;
    quint16 versionRead = 0;
    qint64 sizeOfFile = 0;
    qint64 offset = 0;
    qint64 recordCount = 0;
    qint64 payload = 0;
    qint64 lastTime = 0;
};

#endif // CAPTUREREADER_H

// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/capturereader.h"

#include <QFileInfo>
#include <QtEndian>

// Reads a capture file record by record and checks each one before accepting it. open() checks the
// header and leaves the file at the first record, next() goes on from there, and seekTo() jumps to
// a record boundary the caller knows. The offset, count and last time advance only after a whole
// record, so error texts name the record that failed. After a failure next() keeps returning false
// until open() or seekTo() clears it. The magic is given its length because it ends in a zero
// byte, which a plain C string would lose.
const QByteArray CaptureReader::magic = QByteArray("VNDRCAP\0", 8);

bool CaptureReader::open(const QString &fileName)
{
    close();
    state = Ok;
    finished = false;
    error.clear();
    startMs = 0;
    versionRead = 0;
    offset = 0;
    recordCount = 0;
    payload = 0;
    lastTime = 0;

    file.setFileName(fileName);
    const QFileInfo info(fileName);
    // A missing file passes this test, so that opening it yields the system's own error text.
    if (info.exists() && !info.isFile())
        return fail(OpenFailed, QStringLiteral("not a regular file"));
    if (!file.open(QIODevice::ReadOnly))
        return fail(OpenFailed, file.errorString());
    sizeOfFile = file.size();

    char header[headerBytes];
    qint64 got = 0;
    if (!readExactly(header, headerBytes, &got))
        return fail(NotCapture,
                    QStringLiteral("not a capture file (%1 bytes, shorter than its header)").arg(sizeOfFile));
    if (QByteArray::fromRawData(header, 8) != magic)
        return fail(NotCapture, QStringLiteral("not a capture file (wrong magic)"));
    versionRead = qFromLittleEndian<quint16>(header + 8);
    if (versionRead != version)
        return fail(BadVersion,
                    QStringLiteral("capture format version %1, this program reads %2").arg(versionRead).arg(version));
    startMs = qFromLittleEndian<qint64>(header + 10);
    offset = headerBytes;
    return true;
}

bool CaptureReader::next(Record *record)
{
    if (!file.isOpen() || state != Ok || finished)
        return false;
    char head[recordHeaderBytes];
    qint64 got = 0;
    // Nothing read at a record boundary is the normal end and leaves the status Ok; a partly read
    // header is a cut-off record.
    if (!readExactly(head, recordHeaderBytes, &got)) {
        if (got == 0) {
            finished = true;
            return false;
        }
        return fail(Truncated,
                    QStringLiteral("record %1 at byte %2 is cut off (%3 of %4 header bytes)")
                            .arg(recordCount + 1)
                            .arg(offset)
                            .arg(got)
                            .arg(recordHeaderBytes));
    }
    const qint64 micros = qFromLittleEndian<qint64>(head);
    const quint32 length = qFromLittleEndian<quint32>(head + 8);
    if (length == 0 || length > maxRecordBytes)
        return fail(BadLength,
                    QStringLiteral("record %1 at byte %2 claims %3 bytes (allowed 1..%4)")
                            .arg(recordCount + 1)
                            .arg(offset)
                            .arg(length)
                            .arg(maxRecordBytes));
    // Equal times are allowed. lastTime is 0 after open(), so a negative first time is refused as
    // well.
    if (micros < lastTime)
        return fail(BadTime,
                    QStringLiteral("record %1 at byte %2 has time %3 µs, before the previous %4 µs")
                            .arg(recordCount + 1)
                            .arg(offset)
                            .arg(micros)
                            .arg(lastTime));
    // The length is checked against what the file still holds before anything is allocated.
    const qint64 left = sizeOfFile - offset - recordHeaderBytes;
    if (qint64(length) > left)
        return fail(Truncated,
                    QStringLiteral("record %1 at byte %2 is cut off (%3 of %4 bytes)")
                            .arg(recordCount + 1)
                            .arg(offset)
                            .arg(qMax<qint64>(left, 0))
                            .arg(length));
    record->bytes.resize(int(length));
    if (!readExactly(record->bytes.data(), length, &got))
        return fail(Truncated,
                    QStringLiteral("record %1 at byte %2 is cut off (%3 of %4 bytes)")
                            .arg(recordCount + 1)
                            .arg(offset)
                            .arg(got)
                            .arg(length));
    // Everything below changes only once the bytes are complete; after a failed read record->bytes
    // may already be overwritten.
    record->micros = micros;
    lastTime = micros;
    offset += recordHeaderBytes + length;
    ++recordCount;
    payload += length;
    return true;
}

// The offset must be the start of a record, which is not checked here. An offset equal to the
// file's size is accepted, and next() then reports the end. The other two values continue the
// numbering in error texts and the check of time order.
bool CaptureReader::seekTo(qint64 fileOffset, qint64 recordsBefore, qint64 lastMicrosBefore)
{
    if (!file.isOpen() || fileOffset < headerBytes || fileOffset > sizeOfFile || !file.seek(fileOffset))
        return false;
    state = Ok;
    finished = false;
    error.clear();
    offset = fileOffset;
    recordCount = recordsBefore;
    lastTime = lastMicrosBefore;
    return true;
}

// Leaves the status, error text and counters in place until the next open().
void CaptureReader::close()
{
    if (file.isOpen())
        file.close();
}

// Looks at the magic only, not the version; a file shorter than that gives fewer bytes and does
// not match.
bool CaptureReader::isCapture(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(magic.size()) == magic;
}

bool CaptureReader::fail(Status status, const QString &why)
{
    state = status;
    error = why;
    return false;
}

// A single read may return less than asked, so it repeats until all is there. On failure `got`
// tells next() a clean end from a cut-off.
bool CaptureReader::readExactly(char *data, qint64 size, qint64 *got)
{
    *got = 0;
    while (*got < size) {
        const qint64 n = file.read(data + *got, size - *got);
        if (n <= 0)
            return false;
        *got += n;
    }
    return true;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/capturewriter.h"

#include <QtEndian>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <unistd.h>
#endif

#include "capture/capturereader.h"

CaptureWriter::~CaptureWriter()
{
    close();
}

bool CaptureWriter::open(const QString &fileName, qint64 startMsecsSinceEpoch, bool createNew)
{
    close();
    error.clear();
    written = 0;
    recordCount = 0;
    payload = 0;
    lastMicros = 0;
    buffer.clear();
    buffer.reserve(bufferBytes + CaptureReader::recordHeaderBytes);

    file.setFileName(fileName);
    const QIODevice::OpenMode mode = createNew ? QIODevice::NewOnly : QIODevice::Truncate;
    made = file.open(QIODevice::WriteOnly | mode | QIODevice::Unbuffered);
    if (!made) {
        error = file.errorString();
        return false;
    }
    char header[CaptureReader::headerBytes];
    memcpy(header, CaptureReader::magic.constData(), 8);
    qToLittleEndian<quint16>(CaptureReader::version, header + 8);
    qToLittleEndian<qint64>(startMsecsSinceEpoch, header + 10);
    buffer.append(header, sizeof header);
    // The header goes out at once: an empty recording is still a valid file.
    return flush();
}

void CaptureWriter::append(qint64 micros, const char *data, int size)
{
    char head[CaptureReader::recordHeaderBytes];
    qToLittleEndian<qint64>(micros, head);
    qToLittleEndian<quint32>(quint32(size), head + 8);
    buffer.append(head, sizeof head);
    buffer.append(data, size);
    ++recordCount;
    payload += size;
}

bool CaptureWriter::write(qint64 micros, const QByteArray &chunk)
{
    if (!file.isOpen() || failed())
        return false;
    if (chunk.isEmpty())
        return true;
    // The reader refuses times that go back; a late stamp is written as the previous one.
    micros = qMax(micros, lastMicros);
    lastMicros = micros;
    const int limit = int(CaptureReader::maxRecordBytes);
    for (int at = 0; at < chunk.size(); at += limit)
        append(micros, chunk.constData() + at, qMin(limit, chunk.size() - at));
    if (buffer.size() >= bufferBytes)
        return flush();
    return true;
}

bool CaptureWriter::flush()
{
    if (!file.isOpen() || failed())
        return false;
    if (buffer.isEmpty())
        return true;
    // A short write is tried again for the rest, which brings out the reason (a full disk, a
    // size limit) that the first call may not report.
    qint64 done = 0;
    while (done < buffer.size()) {
        const qint64 n = file.write(buffer.constData() + done, buffer.size() - done);
        if (n <= 0) {
            error = file.errorString();
            if (error.isEmpty())
                error = QStringLiteral("nothing could be written");
            // The buffer began at a record's start: cutting the file back there keeps it readable
            // to its end.
            if (done > 0)
                file.resize(written);
            buffer.clear();
            return false;
        }
        done += n;
    }
    written += done;
    buffer.clear();
    return true;
}

bool CaptureWriter::sync()
{
    if (!flush())
        return false;
#ifdef Q_OS_UNIX
    if (::fsync(file.handle()) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
#endif
    return true;
}

bool CaptureWriter::close()
{
    if (!file.isOpen())
        return !failed();
    flush();
    file.close();
    if (!failed() && file.error() != QFileDevice::NoError)
        error = file.errorString();
    return !failed();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/decode/capturestream.h"

#include <QtEndian>

#include "capture/captureplayer.h"
#include "capture/capturereader.h"

namespace {

// The magic with one or two bytes changed: a recording damaged where it begins. Raw bytes of
// either device never come that close.
bool nearlyMagic(const QByteArray &head)
{
    // Needs a head as long as the magic, since both are indexed alike. An exact match has been
    // taken by decide() before this is asked.
    int same = 0;
    for (int i = 0; i < CaptureReader::magic.size(); ++i)
        same += head.at(i) == CaptureReader::magic.at(i) ? 1 : 0;
    return same >= CaptureReader::magic.size() - 2;
}

// Printable ASCII stays as it is and other bytes become two hex digits, so a zero byte reads \x00
// and 255 reads \xff. Bytes from 128 up fail the range test whether char is signed or not.
QString shownBytes(const QByteArray &bytes)
{
    QString text;
    for (const char c : bytes)
        text += c >= 0x20 && c < 0x7F ? QString(QLatin1Char(c))
                                      : QStringLiteral("\\x%1").arg(uchar(c), 2, 16, QLatin1Char('0'));
    return text;
}

} // namespace

CaptureStream::CaptureStream(bool raw, bool expectRecording)
    : forceRaw(raw)
    , expected(expectRecording)
{
    // With the kind settled here, decide() never runs, so the expectation of a recording has no
    // effect on forced raw input.
    if (forceRaw)
        what = Raw;
}

// Returns false so that callers can end with it. A non-empty reason is also the mark by which
// take() and finish() refuse further work, so the text must not be empty.
bool CaptureStream::fail(const QString &text)
{
    why = text;
    pending.clear();
    return false;
}

bool CaptureStream::take(const char *data, int size)
{
    if (!why.isEmpty())
        return false;
    // Raw bytes go straight through without being buffered.
    if (what == Raw) {
        if (size > 0)
            onRaw(data, size);
        return true;
    }
    pending.append(data, size);
    // True from decide() means only that nothing is wrong yet: the kind may still be Unknown, and
    // the bytes then wait in pending. If it chose Raw, it has already passed the buffered bytes
    // on.
    if (what == Unknown && !decide(false))
        return false;
    return what == Recording ? parseRecords() : true;
}

bool CaptureStream::finish()
{
    if (!why.isEmpty())
        return false;
    // Input too short to be told apart so far is judged now on what there is.
    if (what == Unknown && !decide(true))
        return false;
    if (what == Recording && !parseRecords())
        return false;
    // Complete records have been removed by now, so what remains is the start of one that was cut
    // off.
    if (what == Recording && !pending.isEmpty()) {
        // Less than a record header left means the header itself is cut; otherwise its length
        // field, already range-checked by parseRecords(), says how much was due. A record
        // announcing 100 bytes with 40 present is reported as 40 of 100.
        const int need = pending.size() < CaptureReader::recordHeaderBytes
                ? CaptureReader::recordHeaderBytes
                : int(qFromLittleEndian<quint32>(pending.constData() + 8));
        return fail(QStringLiteral("record %1 at byte %2 is cut off (%3 of %4 %5bytes)")
                            .arg(recordCount + 1)
                            .arg(offset)
                            .arg(pending.size() < CaptureReader::recordHeaderBytes
                                         ? pending.size()
                                         : pending.size() - CaptureReader::recordHeaderBytes)
                            .arg(need)
                            .arg(pending.size() < CaptureReader::recordHeaderBytes ? QStringLiteral("header ")
                                                                                   : QString()));
    }
    return true;
}

// Decides on the first bytes; waits for them unless the input has ended.
bool CaptureStream::decide(bool atEnd)
{
    const QByteArray &magic = CaptureReader::magic;
    if (pending.size() < magic.size() && !atEnd)
        return true;
    // At the end of the input this can be shorter than the magic, or empty; it then matches
    // nothing and counts as raw unless a recording was expected.
    const QByteArray head = pending.left(magic.size());
    if (head == magic) {
        // The magic alone does not settle the kind: it stays Unknown until version and start time
        // can be read too.
        if (pending.size() < CaptureReader::headerBytes) {
            if (!atEnd)
                return true;
            return fail(QStringLiteral("a recording cut off inside its header (%1 of %2 bytes)")
                                .arg(pending.size())
                                .arg(CaptureReader::headerBytes));
        }
        const quint16 version = qFromLittleEndian<quint16>(pending.constData() + 8);
        if (version != CaptureReader::version)
            return fail(QStringLiteral("capture format version %1, this program reads %2")
                                .arg(version)
                                .arg(CaptureReader::version));
        startMs = qFromLittleEndian<qint64>(pending.constData() + 10);
        // Besides refusing absurd dates, this bound keeps the subtraction from latestMs in
        // parseRecords() from overflowing.
        if (startMs < CapturePlayer::earliestMs || startMs > CapturePlayer::latestMs)
            return fail(QStringLiteral("the recording's start time (%1 ms since 1970) is outside the years 1-9999")
                                .arg(startMs));
        // From here pending begins at a record header, and offset keeps that header's place in the
        // whole input for the error texts.
        pending.remove(0, CaptureReader::headerBytes);
        offset = CaptureReader::headerBytes;
        what = Recording;
        return true;
    }
    // The size test comes first because nearlyMagic() indexes the full length of the magic.
    if (head.size() == magic.size() && nearlyMagic(head))
        return fail(QStringLiteral("a damaged recording: it begins with \"%1\", not the recording's \"VNDRCAP\\0\" "
                                   "(--raw reads it as raw bytes)")
                            .arg(shownBytes(head)));
    if (expected)
        return fail(QStringLiteral("not a recording: it begins with \"%1\", not \"VNDRCAP\\0\" "
                                   "(--raw reads it as raw bytes)")
                            .arg(shownBytes(head)));
    what = Raw;
    // The copy keeps the bytes alive for the callback after pending is emptied.
    const QByteArray bytes = pending;
    pending.clear();
    if (!bytes.isEmpty())
        onRaw(bytes.constData(), bytes.size());
    return true;
}

bool CaptureStream::parseRecords()
{
    // Records are only stepped over in the loop and removed together at its end, which saves
    // shifting the buffer once per record.
    int at = 0;
    while (pending.size() - at >= CaptureReader::recordHeaderBytes) {
        const char *head = pending.constData() + at;
        const qint64 micros = qFromLittleEndian<qint64>(head);
        const quint32 length = qFromLittleEndian<quint32>(head + 8);
        // Checked before waiting for the data, so a nonsensical length fails at once instead of
        // buffering input for it. It also keeps the casts to int below in range.
        if (length == 0 || length > CaptureReader::maxRecordBytes)
            return fail(QStringLiteral("record %1 at byte %2 claims %3 bytes (allowed 1..%4)")
                                .arg(recordCount + 1)
                                .arg(offset)
                                .arg(length)
                                .arg(CaptureReader::maxRecordBytes));
        // Equal times pass. As lastMicros starts at 0, a negative time in the first record is
        // refused too.
        if (micros < lastMicros)
            return fail(QStringLiteral("record %1 at byte %2 has time %3 µs, before the previous %4 µs")
                                .arg(recordCount + 1)
                                .arg(offset)
                                .arg(micros)
                                .arg(lastMicros));
        // startMs is within the years, so the sum cannot overflow.
        if (micros / 1000 > CapturePlayer::latestMs - startMs)
            return fail(QStringLiteral("record %1 at byte %2 has time %3 µs, beyond the year 9999")
                                .arg(recordCount + 1)
                                .arg(offset)
                                .arg(micros));
        // The record stays in pending, header included, and is read again from its header when
        // more bytes have come.
        if (pending.size() - at - CaptureReader::recordHeaderBytes < int(length))
            break;
        // The data points into pending, which must stay unchanged until the callback returns.
        onRecord(micros, head + CaptureReader::recordHeaderBytes, int(length));
        lastMicros = micros;
        ++recordCount;
        at += CaptureReader::recordHeaderBytes + int(length);
        offset += CaptureReader::recordHeaderBytes + length;
    }
    pending.remove(0, at);
    return true;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CAPTURESTREAM_H
#define CAPTURESTREAM_H

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

// Tells a recording (.vcap) from raw device bytes by its first bytes, however the input is cut
// into pieces, and takes a recording apart record by record with the rules of the windows'
// reader and player: the format of CaptureReader, a start time within the years 1 to 9999
// (CapturePlayer), times that never go back. A damaged magic, another version or an impossible
// time is an error, not raw bytes; only `raw` reads any input as raw bytes.
class CaptureStream
{
public:
    enum Kind { Unknown, Raw, Recording };

    // `expectRecording`: the input's name says it is a recording, so other bytes are an error.
    CaptureStream(bool raw, bool expectRecording);

    std::function<void(const char *data, int size)> onRaw;
    // `micros` since the recording's start; the bytes are valid during the call.
    std::function<void(qint64 micros, const char *data, int size)> onRecord;

    // The next bytes of the input; false once it is found damaged (error() says how).
    bool take(const char *data, int size);
    // The end of the input; false if it ends where it may not (inside a header or a record).
    bool finish();

    Kind kind() const { return what; }
    qint64 startMsecsSinceEpoch() const { return startMs; }
    QString error() const { return why; }

private:
    bool decide(bool atEnd);
    bool parseRecords();
    bool fail(const QString &text);

    bool forceRaw = false;
    bool expected = false;
    Kind what = Unknown;
    QByteArray pending;
    qint64 offset = 0; // of pending's first byte in the input
    qint64 startMs = 0;
    qint64 lastMicros = 0;
    qint64 recordCount = 0;
    QString why;
};

#endif // CAPTURESTREAM_H

// SPDX-License-Identifier: GPL-3.0-or-later
// The tracker frame decoder through the front object's received-chunk slot. Checks, besides
// crashes: the frame buffer stays within 14 bytes, decoded values are in their ranges, and the
// stream whole, byte by byte and in the input's chunks gives the same signals in the same order.
#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QString>
#include <QVector>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/chunkedinput.h"
#include "fuzz/chunkfeeder.h"
#include "serial/logline.h"
#include "viewer_ext/serialtop.h"

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
}

template<typename T>
void put(QByteArray &out, T value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

void checkResult(int id, float r, float v, float snr)
{
    if (id < 0 || id > 255 || !(r >= 0 && r <= 65535) || !(snr >= 0 && snr <= 255))
        fail("decoded id, r or snr out of range");
    if (!(v >= -51.15f - 1e-4f && v <= 51.2f + 1e-4f))
        fail("decoded velocity out of range");
}

// Everything the decoder reports, as one byte string; the received-byte lines are checked apart.
QByteArray run(const QVector<QByteArray> &chunks, bool logOn)
{
    SerialTop top;
    top.SetLogRxByteEn(logOn ? 2 : 0);
    ChunkFeeder feeder;
    if (!feeder.attach(&top, "_logRx(QByteArray)"))
        fail("no received-chunk slot");
    QByteArray events;
    QVector<QString> rxLines;
    QObject::connect(&top, &SerialTop::rcvNewMeas, [&] { events.append('M'); });
    QObject::connect(&top, &SerialTop::rcvSels, [&](int id, float r, float v, float snr) {
        checkResult(id, r, v, snr);
        events.append('S');
        put(events, id);
        put(events, r);
        put(events, v);
        put(events, snr);
    });
    QObject::connect(&top, &SerialTop::rcvObjs,
                     [&](QVector<int> id, QVector<float> r, QVector<float> v, QVector<float> snr, int size) {
                         if (size < 1 || size > 255 || id.size() != size || r.size() != size || v.size() != size
                             || snr.size() != size)
                             fail("object list size");
                         events.append('O');
                         put(events, size);
                         for (int i = 0; i < size; ++i) {
                             checkResult(id.at(i), r.at(i), v.at(i), snr.at(i));
                             put(events, id.at(i));
                             put(events, r.at(i));
                             put(events, v.at(i));
                             put(events, snr.at(i));
                         }
                     });
    QObject::connect(&top, &SerialTop::appendLog, [&](const QString &s, bool newLine, const QColor &colour) {
        if (!newLine || colour != QColor(255, 255, 255, 255))
            fail("log line not white on a new line");
        if (s.startsWith(QLatin1String("RxByte:"))) {
            rxLines.append(s);
            return;
        }
        events.append('L');
        events.append(s.toUtf8());
        events.append('\0');
    });

    for (const QByteArray &chunk : chunks) {
        feeder.feed(chunk);
        if (top.RxBufferSize() > 14)
            fail("frame buffer longer than 14 bytes");
    }

    if (rxLines.size() != (logOn ? chunks.size() : 0))
        fail("not one received-byte line per chunk");
    for (int i = 0; i < rxLines.size(); ++i) {
        if (rxLines.at(i) != LogLine::rxBytes(chunks.at(i)))
            fail("received-byte line differs from its chunk");
    }
    return events;
}

QCoreApplication *application = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Never destroyed: Qt tears its platform down only partly at exit, which would read as a leak.
    application = new QCoreApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const ChunkedInput input(data, size);
    const QByteArray whole = run(input.whole(), input.flag);
    if (run(input.byteByByte(), input.flag) != whole)
        fail("byte-by-byte feed differs from the whole stream");
    if (run(input.chunked(), input.flag) != whole)
        fail("chunked feed differs from the whole stream");
    return 0;
}

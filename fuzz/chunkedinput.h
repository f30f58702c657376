// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CHUNKEDINPUT_H
#define CHUNKEDINPUT_H

#include <QByteArray>
#include <QVector>

#include <cstddef>
#include <cstdint>

// Splits a fuzz input into the byte stream and the sizes of the chunks it arrives in.
// Byte 0: the low three bits give the number n of size bytes that follow, bit 3 is a switch
// for the target (the received-byte log, say). Bytes 1..n: chunk sizes, used in turn (0 counts
// as 1). Everything after them is the stream; without size bytes it arrives in one chunk.
class ChunkedInput
{
public:
    ChunkedInput(const uint8_t *data, size_t size);

    QByteArray stream;
    bool flag = false;

    // The stream whole, byte by byte, and in the input's own chunks.
    QVector<QByteArray> whole() const;
    QVector<QByteArray> byteByByte() const;
    QVector<QByteArray> chunked() const;
    // The chunk sizes to use in turn; empty when the stream comes whole.
    const QVector<int> &chunkSizes() const { return sizes; }

private:
    QVector<int> sizes;
};

#endif // CHUNKEDINPUT_H

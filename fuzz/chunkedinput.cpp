// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/chunkedinput.h"

// Parses the header byte, then the sizes, then the stream. Input 0A 00 03 gives the flag, sizes 1
// and 3 and an empty stream; input that ends early just yields fewer sizes.
ChunkedInput::ChunkedInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return;
    const size_t count = data[0] & 0x07;
    flag = (data[0] & 0x08) != 0;
    size_t pos = 1;
    for (; pos < size && sizes.size() < int(count); ++pos)
        sizes.append(data[pos] == 0 ? 1 : data[pos]);
    stream = QByteArray(reinterpret_cast<const char *>(data + pos), int(size - pos));
}

QVector<QByteArray> ChunkedInput::whole() const
{
    return {stream};
}

QVector<QByteArray> ChunkedInput::byteByByte() const
{
    QVector<QByteArray> chunks;
    chunks.reserve(stream.size());
    for (const char c : stream)
        chunks.append(QByteArray(1, c));
    return chunks;
}

QVector<QByteArray> ChunkedInput::chunked() const
{
    if (sizes.isEmpty())
        return whole();
    QVector<QByteArray> chunks;
    int pos = 0;
    for (int n = 0; pos < stream.size(); ++n) {
        const int len = sizes.at(n % sizes.size());
        // mid stops at the end of the stream: sizes 1 and 3 cut six bytes into 1, 3, 1, 1.
        chunks.append(stream.mid(pos, len));
        pos += len;
    }
    return chunks;
}

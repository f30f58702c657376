// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer_ext/trackerframedecoder.h"

#include <algorithm>
#include <cstring>

TrackerFrameDecoder::Record TrackerFrameDecoder::record(const uchar *f)
{
    Record p;
    p.id = f[4];
    p.snr = float(f[5]);
    p.r = float(f[6] | (f[7] << 8));
    // 11-bit code; 1024 itself still counts as positive, only 1025..2047 are negative.
    const int code = ((f[9] & 0x07) << 8) | f[10];
    const int signedCode = code > 1024 ? code - 2048 : code;
    p.v = float(double(signedCode) * 0.05);
    return p;
}

uchar TrackerFrameDecoder::checksum(const uchar *bytes, int size)
{
    uint sum = 0;
    for (int i = 0; i < size; ++i)
        sum += bytes[i];
    return uchar(sum & 0xFF);
}

bool TrackerFrameDecoder::isValid(const uchar *f, Failure *failure)
{
    if (f[12] != endByte || f[13] != endByte) {
        if (failure)
            *failure = Failure::EndSequence;
        return false;
    }
    if (checksum(f + 4, 7) != f[11]) {
        if (failure)
            *failure = Failure::Checksum;
        return false;
    }
    return true;
}

void TrackerFrameDecoder::feed(const char *data, int size, Sink &sink)
{
    const auto *p = reinterpret_cast<const uchar *>(data);
    const uchar *const end = p + size;
    while (p < end) {
        if (held < 2) {
            // Hunting: only a pair of sync bytes starts a candidate; anything else drops what is held.
            const uchar b = *p++;
            if (b == syncByte)
                buffer[held++] = b;
            else
                held = 0;
            continue;
        }
        const int take = int(std::min<std::ptrdiff_t>(frameSize - held, end - p));
        std::memcpy(buffer + held, p, size_t(take));
        held += take;
        p += take;
        if (held == frameSize)
            checkCandidate(sink);
    }
}

void TrackerFrameDecoder::checkCandidate(Sink &sink)
{
    Failure failure;
    if (isValid(buffer, &failure)) {
        held = 0;
        sink.frameDecoded(buffer);
        return;
    }
    sink.candidateFailed(failure, buffer);
    // The next candidate may start anywhere after the first byte: at a sync pair, or at a sync
    // byte in the last place whose partner has not come yet.
    int start = 1;
    while (start < frameSize
           && !(buffer[start] == syncByte && (start == frameSize - 1 || buffer[start + 1] == syncByte)))
        ++start;
    held = frameSize - start;
    if (held > 0) {
        std::memmove(buffer, buffer + start, size_t(held));
        ++resyncCount;
    }
}

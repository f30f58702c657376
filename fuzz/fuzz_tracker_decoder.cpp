// SPDX-License-Identifier: GPL-3.0-or-later
// The tracker frame decoder as a plain class, at full speed. Checks that the frames and failed
// candidates it reports are exactly those of the whole-stream reference scan, whether the stream
// comes whole, byte by byte or in the input's chunks, and that it never holds a whole frame.
#include <QByteArray>

#include <cstdio>
#include <cstdlib>

#include "fuzz/chunkedinput.h"
#include "tests/support/trackereventlog.h"
#include "tests/support/trackerreference.h"
#include "viewer_ext/trackerframedecoder.h"

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
}

// Fed straight from the stream in pieces of the given sizes, used in turn (none: whole), so
// that a run costs no copy of the input.
QByteArray run(const QByteArray &stream, const QVector<int> &sizes)
{
    TrackerFrameDecoder decoder;
    TrackerEventLog log;
    const int total = stream.size();
    for (int at = 0, n = 0; at < total; ++n) {
        const int size = sizes.isEmpty() ? total : qMin(sizes.at(n % sizes.size()), total - at);
        decoder.feed(stream.constData() + at, size, log);
        at += size;
        if (decoder.bufferedBytes() >= TrackerFrameDecoder::frameSize)
            fail("a whole frame left in the buffer");
    }
    return log.events;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const ChunkedInput input(data, size);
    const QByteArray reference = trackerReferenceScan(input.stream);
    if (run(input.stream, {}) != reference)
        fail("whole stream differs from the reference scan");
    if (run(input.stream, {1}) != reference)
        fail("byte-by-byte feed differs from the reference scan");
    if (run(input.stream, input.chunkSizes()) != reference)
        fail("chunked feed differs from the reference scan");
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The height record decoder as a plain class, at full speed. Checks: every height passed on is
// one that the six bytes at a lead byte of the input encode, records are confirmed by the next
// lead byte or the final pause, and the stream whole, byte by byte and in the input's chunks gives
// the same heights and the same resync count.
#include <QByteArray>
#include <QVector>

#include <cstdio>
#include <cstdlib>

#include "fuzz/chunkedinput.h"
#include "viewer/heightdecoder.h"

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
}

struct Heights : HeightDecoder::Sink
{
    QVector<float> values;
    qint64 resyncCalls = 0;
    void recordDecoded(float metres) override { values.append(metres); }
    void resynced() override { ++resyncCalls; }
};

struct Result
{
    QVector<float> heights;
    qint64 resyncs = 0;
    bool operator!=(const Result &o) const { return heights != o.heights || resyncs != o.resyncs; }
};

// Fed straight from the stream in pieces of the given sizes, used in turn (none: whole).
Result run(const QByteArray &stream, const QVector<int> &sizes)
{
    HeightDecoder decoder;
    Heights sink;
    const int total = stream.size();
    for (int at = 0, n = 0; at < total; ++n) {
        const int size = sizes.isEmpty() ? total : qMin(sizes.at(n % sizes.size()), total - at);
        decoder.feed(stream.constData() + at, size, sink);
        at += size;
    }
    decoder.flush(sink);
    if (decoder.records() != sink.values.size() || decoder.resyncs() != sink.resyncCalls)
        fail("counters disagree with what was passed on");
    return Result{sink.values, decoder.resyncs()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const ChunkedInput input(data, size);
    const auto *b = reinterpret_cast<const uchar *>(input.stream.constData());
    const int n = input.stream.size();

    const Result whole = run(input.stream, {});
    // Each height must come from a lead byte followed by a lead byte six bytes on, or from the
    // last six bytes of the stream; taken in order, without overlapping.
    int at = 0;
    for (float h : whole.heights) {
        bool found = false;
        for (; at + HeightDecoder::recordSize <= n; ++at) {
            const bool confirmed = at + HeightDecoder::recordSize == n || b[at + HeightDecoder::recordSize] == 0xFE;
            if (b[at] == 0xFE && confirmed && float(b[at + 2] | (b[at + 3] << 8)) / 100.0f == h) {
                found = true;
                at += HeightDecoder::recordSize;
                break;
            }
        }
        if (!found)
            fail("a height that no confirmed record of the input encodes, in order");
    }
    if (run(input.stream, {1}) != whole)
        fail("byte-by-byte feed differs from the whole stream");
    if (run(input.stream, input.chunkSizes()) != whole)
        fail("chunked feed differs from the whole stream");
    return 0;
}

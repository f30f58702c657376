// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/heightdecoder.h"

void HeightDecoder::feed(const char *data, int size, Sink &sink)
{
    if (size <= 0)
        return;
    pending.append(data, size);
    int at = 0;
    const auto *b = reinterpret_cast<const uchar *>(pending.constData());
    const int held = pending.size();
    while (at < held) {
        if (b[at] != leadByte) {
            // Not a record start: skipped until a lead byte comes.
            noteResync(sink);
            ++at;
            continue;
        }
        if (held - at <= recordSize)
            break; // the record's end is not confirmed yet
        if (b[at + recordSize] == leadByte) {
            pass(b + at, sink);
            at += recordSize;
        } else {
            // The stream disagrees with this lead byte: drop it and look at the next one.
            noteResync(sink);
            ++at;
        }
    }
    pending.remove(0, at);
}

void HeightDecoder::feedArrived(const char *data, int size, qint64 arrivalMicros, Sink &sink)
{
    if (lastArrivalMicros >= 0 && arrivalMicros - lastArrivalMicros >= qint64(settleMs) * 1000)
        flush(sink);
    lastArrivalMicros = arrivalMicros;
    feed(data, size, sink);
}

void HeightDecoder::flush(Sink &sink)
{
    // A pause that ends exactly one record after its lead byte closes that record.
    if (pending.size() == recordSize && uchar(pending.at(0)) == leadByte) {
        const QByteArray record = pending;
        pending.clear();
        pass(reinterpret_cast<const uchar *>(record.constData()), sink);
    }
}

void HeightDecoder::reset()
{
    pending.clear();
    hunting = false;
    aligned = false;
    lastArrivalMicros = -1;
}

void HeightDecoder::restore(const State &state)
{
    // More than a record and its confirming lead byte is never held between chunks.
    pending = state.pending.left(recordSize + 1);
    hunting = state.hunting;
    aligned = state.aligned;
    lastArrivalMicros = state.lastArrivalMicros;
}

void HeightDecoder::pass(const uchar *record, Sink &sink)
{
    const int raw = record[2] | (record[3] << 8);
    hunting = false;
    aligned = true;
    ++recordCount;
    sink.recordDecoded(float(raw) / 100.0f);
}

void HeightDecoder::noteResync(Sink &sink)
{
    if (hunting || !aligned)
        return;
    hunting = true;
    ++resyncCount;
    sink.resynced();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef HEIGHTDECODER_H
#define HEIGHTDECODER_H

#include <QByteArray>
#include <QtGlobal>

// Finds the six-byte height records (lead byte 0xFE, height in centimetres at bytes 2 and 3,
// low byte first) in the received stream. A record is passed on only when the stream confirms
// its end: the next record's lead byte follows it, or the caller says the stream paused right
// after it (flush()). A record that is not followed by a lead byte is dropped and the decoder
// hunts for a lead byte that the stream confirms, so a lost or extra byte costs the records it
// touched and nothing else. A plain class: the pause is timed by whoever feeds it.
class HeightDecoder
{
public:
    static constexpr int recordSize = 6;
    static constexpr uchar leadByte = 0xFE;
    // The pause after which a record at the end of the received bytes is taken as whole.
    static constexpr int settleMs = 20;

    // Takes what the decoder finds, in stream order.
    class Sink
    {
    public:
        virtual ~Sink() = default;
        virtual void recordDecoded(float metres) = 0;
        // The decoder lost the record boundaries and hunts again (once per run of skipped bytes).
        virtual void resynced() { }
    };

    void feed(const char *data, int size, Sink &sink);
    void feed(const QByteArray &data, Sink &sink) { feed(data.constData(), data.size(), sink); }
    // Bytes with their arrival time in microseconds (a steady clock on a line, a recording's own
    // times in a replay): a pause of settleMs since the bytes before closes the record they ended
    // with, before these are taken.
    void feedArrived(const char *data, int size, qint64 arrivalMicros, Sink &sink);
    // The stream paused: passes on a record that ends exactly at the end of what was received.
    void flush(Sink &sink);
    // Forgets a partial record and the last arrival, e.g. at a reconnect. Counters keep their totals.
    void reset();

    // Where the decoder stands between two chunks, counters aside: a decoder given it goes on as
    // this one would.
    struct State
    {
        QByteArray pending;
        bool hunting = false;
        bool aligned = false;
        qint64 lastArrivalMicros = -1;
    };
    State state() const { return {pending, hunting, aligned, lastArrivalMicros}; }
    void restore(const State &state);

    // Bytes held for a record whose end is not confirmed yet.
    bool hasPending() const { return !pending.isEmpty(); }
    // The record being collected, from its lead byte on (with the next lead byte while that
    // confirms it), and 1 while one is collected, 0 while the decoder hunts for a lead byte.
    const QByteArray &rxRecord() const { return pending; }
    int rxRecordState() const { return pending.isEmpty() ? 0 : 1; }
    // Times the decoder lost the record boundaries and had to hunt again, since it was created.
    qint64 resyncs() const { return resyncCount; }
    qint64 records() const { return recordCount; }

private:
    void noteResync(Sink &sink);
    void pass(const uchar *record, Sink &sink);

    QByteArray pending;
    // Bytes are being skipped; the run counts as one resync.
    bool hunting = false;
    // Until the first record is confirmed, skipped bytes are only the way into the stream.
    bool aligned = false;
    qint64 resyncCount = 0;
    qint64 recordCount = 0;
    qint64 lastArrivalMicros = -1;
};

#endif // HEIGHTDECODER_H

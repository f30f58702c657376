// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TRACKERFRAMEDECODER_H
#define TRACKERFRAMEDECODER_H

#include <QByteArray>
#include <QtGlobal>

// Finds the tracker's 14-byte frames (AA AA, identifier, seven payload bytes, checksum, 55 55) in
// a byte stream cut into chunks of any size. A candidate that fails its end sequence or checksum
// is reported, and the search goes on inside it from its second byte, so a valid frame that began
// within a false start (a stray 0xAA, noise before the frame) is still found. The frames found are
// those a left-to-right scan finds that takes each valid frame whole and otherwise moves one byte.
// A plain class: no thread, no timer, no allocation while decoding.
class TrackerFrameDecoder
{
public:
    static constexpr int frameSize = 14;
    static constexpr uchar syncByte = 0xAA;
    static constexpr uchar endByte = 0x55;
    static constexpr quint16 idHeader = 0x070B;
    static constexpr quint16 idObject = 0x070C;
    static constexpr quint16 idResult = 0x070D;

    // Why a candidate was rejected; the end sequence is checked first.
    enum class Failure { EndSequence, Checksum };

    // Payload of an object or a result frame, decoded.
    struct Record
    {
        int id = 0;
        float snr = 0;
        float r = 0;
        float v = 0;
    };

    // Takes what feed() finds, in stream order. The bytes are valid only during the call.
    class Sink
    {
    public:
        virtual ~Sink() = default;
        virtual void frameDecoded(const uchar *frame) = 0;
        virtual void candidateFailed(Failure failure, const uchar *candidate) = 0;
    };

    void feed(const char *data, int size, Sink &sink);
    void feed(const QByteArray &data, Sink &sink) { feed(data.constData(), data.size(), sink); }
    // Forgets a partial frame, e.g. one cut off by a reconnect.
    void reset() { held = 0; }

    static quint16 messageId(const uchar *frame) { return quint16(frame[2] | (frame[3] << 8)); }
    static Record record(const uchar *frame);
    static uchar checksum(const uchar *bytes, int size);
    // True when the 14 bytes pass the end sequence and the checksum; otherwise *failure says which failed.
    static bool isValid(const uchar *frame, Failure *failure = nullptr);

    // The state as the hunting/collecting description has it: 0 hunting, 1 collecting.
    int rxState() const { return held >= 2 ? 1 : 0; }
    int syncCount() const { return held == 1 ? 1 : 0; }
    QByteArray rxBuffer() const { return QByteArray(reinterpret_cast<const char *>(buffer), held); }
    int bufferedBytes() const { return held; }
    // Failed candidates that held the start of another candidate.
    qint64 resyncs() const { return resyncCount; }

private:
    void checkCandidate(Sink &sink);

    uchar buffer[frameSize] = {};
    int held = 0;
    qint64 resyncCount = 0;
};

#endif // TRACKERFRAMEDECODER_H

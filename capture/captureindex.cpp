// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/captureindex.h"

#include <algorithm>
#include <cmath>

namespace {

// Reads a recording once, feeding each record to a scanner, and keeps two time-ordered lists:
// places to restart from and marks of trouble packed into 64 bits each. build() fills both, and
// the lookups then search them by bisection, so they depend on that order and on the place build()
// adds before the first record. The memory already taken by places reduces the room for marks,
// which addMark() answers by merging them over a growing time window.
constexpr int microsBits = 40;
constexpr int kindBits = 4;
constexpr quint64 microsMask = (quint64(1) << microsBits) - 1;
constexpr quint64 kindMask = (quint64(1) << kindBits) - 1;
constexpr qint64 countMax = (qint64(1) << (64 - microsBits - kindBits)) - 1;

// The time sits in the lowest 40 bits, the kind in the next 4 and the count in the top 20. Time
// and count are clamped, not cut, so a large value cannot spill into its neighbour or wrap to a
// small one: a count of 2000000 is stored as 1048575.
quint64 pack(qint64 micros, CaptureScanner::Trouble kind, qint64 count)
{
    return quint64(qBound(qint64(0), micros, qint64(microsMask))) | (quint64(kind) << microsBits)
            | (quint64(qBound(qint64(0), count, countMax)) << (microsBits + kindBits));
}

qint64 microsOf(quint64 packed)
{
    return qint64(packed & microsMask);
}

} // namespace

CaptureIndex::Mark CaptureIndex::mark(int i) const
{
    const quint64 packed = troubles.at(i);
    Mark m;
    m.micros = microsOf(packed);
    m.kind = CaptureScanner::Trouble((packed >> microsBits) & kindMask);
    m.count = qint32(packed >> (microsBits + kindBits));
    return m;
}

void CaptureIndex::addMark(qint64 micros, CaptureScanner::Trouble kind, int count)
{
    // Troubles of one kind in one record are one mark, as they arrived together. Past four fifths
    // of the room, marks of a kind closer than a window merge, and the window doubles with every
    // further 2.5 % of the room taken: the marks grow ever slower and stay within it.
    const double room = double(size) * memoryShare - double(placesMemory);
    const double over = double(troubles.size() + 1) * sizeof(quint64) - room * 0.8;
    // Just past the threshold the window is 1 s; at 2.5 % of the room beyond it 2 s, at 5 % 4 s.
    // The exponent stops at 40 because 1e6 * 2^40 still fits a qint64. A window of 0 lets only
    // marks of the very same time merge.
    const qint64 window = over <= 0 ? 0 : qint64(1e6 * std::pow(2.0, std::min(40.0, over / (room * 0.025))));
    // Looks back over 16 marks at most, so the cost per trouble stays bounded however many are
    // held; a mark of the same kind further back is not found and a new one is appended.
    for (int i = troubles.size() - 1, looked = 0; i >= 0 && looked < 16; --i, ++looked) {
        const Mark m = mark(i);
        if (m.micros != micros && micros - m.micros >= window)
            break;
        if (m.kind == kind) {
            merged = merged || m.micros != micros;
            // The older mark keeps its own time, so the list stays sorted. For marks of different
            // times only the sum of the counts survives.
            troubles[i] = pack(m.micros, kind, qint64(m.count) + count);
            return;
        }
    }
    troubles.append(pack(micros, kind, count));
}

bool CaptureIndex::build(const QString &fileName, CaptureScanner &scanner, const std::function<bool(int)> &progress)
{
    *this = CaptureIndex();
    name = fileName;
    CaptureReader reader;
    if (!reader.open(fileName)) {
        error = reader.errorString();
        return false;
    }
    size = reader.fileSize();
    startMs = reader.startMsecsSinceEpoch();
    scanner.begin(startMs);
    // The place at the start of the records, with the scanner's state right after begin(). It
    // keeps the list from being empty, which checkpointBefore() needs.
    places.append(Checkpoint{});
    places.last().state = scanner.state();
    placesMemory = placeBytes(places.last());

    CaptureReader::Record record;
    qint64 previous = -1;
    int shownPermille = -1;
    qint64 micros = 0;
    const CaptureScanner::Mark mark = [this, &micros](CaptureScanner::Trouble kind) { addMark(micros, kind, 1); };
    while (reader.next(&record)) {
        // Set before anything is marked: the callback holds this variable by reference and stamps
        // the scanner's troubles with the current record's time.
        micros = record.micros;
        // A previous time of -1 means no record has been read yet, so the first one sets the start
        // and cannot count as a gap. Later, a step of 2.5 s gives a gap mark of 2500 ms at the
        // record that ends the silence, while a step of exactly 1 s gives none.
        if (previous < 0)
            first = micros;
        else if (micros - previous > gapMicros)
            addMark(micros, CaptureScanner::Gap, int(qMin((micros - previous) / 1000, countMax)));
        scanner.feed(record.bytes, micros, mark);
        previous = micros;
        // Once 32 KB have passed since the last place, the next record after which the scanner can
        // restart becomes one. Offset, totals and state are all taken after feeding that record,
        // so a replay from here continues with the following record and counts nothing twice.
        if (reader.position() - places.last().offset >= checkpointBytes && scanner.restartable()) {
            Checkpoint place;
            place.offset = reader.position();
            place.records = reader.records();
            place.lastMicros = micros;
            place.counts = scanner.counts();
            place.state = scanner.state();
            places.append(place);
            placesMemory += placeBytes(place);
        }
        const int permille = size > 0 ? int(reader.position() * 1000 / size) : 1000;
        if (progress && permille != shownPermille) {
            shownPermille = permille;
            if (!progress(permille)) {
                error = QStringLiteral("stopped");
                return false;
            }
        }
    }
    status = reader.status();
    // Damage does not make the build fail: what was read before it stays usable. The mark takes
    // the time of the last whole record, or 0 if there was none.
    if (status != CaptureReader::Ok) {
        error = reader.errorString();
        addMark(qMax<qint64>(previous, 0), CaptureScanner::Damage, 1);
    }
    recordCount = reader.records();
    last = qMax<qint64>(previous, 0);
    total = scanner.counts();
    places.squeeze();
    troubles.squeeze();
    usable = true;
    return true;
}

int CaptureIndex::checkpointBefore(qint64 micros) const
{
    // Checkpoints are in time order; a place's records lie before it when its last one does.
    const auto it = std::partition_point(places.cbegin() + 1, places.cend(),
                                         [micros](const Checkpoint &c) { return c.lastMicros < micros; });
    // With last times of 0, 100 and 200, a search for 200 gives place 1: place 2 already includes
    // a record at 200, which a replay to that moment would miss.
    return int(it - places.cbegin()) - 1;
}

// Strictly after: with marks at 100, 200, 200 and 300, asking at 200 gives index 3, so stepping on
// from a mark passes all others of the same time.
int CaptureIndex::nextMark(qint64 micros) const
{
    const auto it = std::upper_bound(troubles.cbegin(), troubles.cend(), micros,
                                     [](qint64 t, quint64 packed) { return t < microsOf(packed); });
    return it == troubles.cend() ? -1 : int(it - troubles.cbegin());
}

// Strictly before: in the same example, asking at 200 gives index 0.
int CaptureIndex::previousMark(qint64 micros) const
{
    const auto it = std::lower_bound(troubles.cbegin(), troubles.cend(), micros,
                                     [](quint64 packed, qint64 t) { return microsOf(packed) < t; });
    return it == troubles.cbegin() ? -1 : int(it - troubles.cbegin()) - 1;
}

qint64 CaptureIndex::placeBytes(const Checkpoint &place)
{
    // A state's own block: its bytes and the array's header.
    return qint64(sizeof(Checkpoint)) + (place.state.isEmpty() ? 0 : place.state.capacity() + 32);
}

qint64 CaptureIndex::memoryBytes() const
{
    // Only the spare capacity of the places is added here, since placeBytes() below includes the
    // used entries themselves.
    qint64 bytes = sizeof(*this) + qint64(places.capacity() - places.size()) * qint64(sizeof(Checkpoint))
            + qint64(troubles.capacity()) * qint64(sizeof(quint64));
    for (const Checkpoint &c : places)
        bytes += placeBytes(c);
    return bytes;
}

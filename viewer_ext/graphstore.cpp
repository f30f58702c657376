// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer_ext/graphstore.h"

#include <utility>

namespace {

// Keeps keys and values in two parallel vectors per slot; whatever changes one changes the other,
// so point n is always a matching pair. Writes to a slot outside the range warn and change
// nothing, while reads quietly return the shared empty vector below, which gives the returned
// reference something lasting to point to. Of these methods only restart() moves the time base.
const QVector<double> noPoints;

} // namespace

bool GraphStore::refuses(int index, const char *operation) const
{
    if (validSlot(index))
        return false;
    qWarning("GraphStore::%s: slot %d is outside 0..%d", operation, index, slotCount - 1);
    return true;
}

qint64 GraphStore::restart(qint64 timeBaseMs)
{
    // The old keys count from the old base, so they go before it changes.
    const qint64 dropped = clear();
    base = timeBaseMs;
    return dropped;
}

bool GraphStore::addPoint(int index, double timeMs, double value)
{
    // With a base of 1000, a stamp of 3500 gives key 2.5.
    return addPointAtKey(index, keyAt(timeMs), value);
}

bool GraphStore::addPointAtKey(int index, double key, double value)
{
    if (refuses(index, "addPointAtKey"))
        return false;
    slotKeys[index].append(key);
    slotValues[index].append(value);
    return true;
}

void GraphStore::reserve(int index, int count)
{
    if (refuses(index, "reserve"))
        return;
    slotKeys[index].reserve(count);
    slotValues[index].reserve(count);
}

qint64 GraphStore::clearSlot(int index)
{
    if (refuses(index, "clearSlot"))
        return 0;
    const qint64 dropped = slotKeys[index].size();
    slotKeys[index].clear();
    slotValues[index].clear();
    return dropped;
}

qint64 GraphStore::clear()
{
    qint64 dropped = 0;
    for (int i = 0; i < slotCount; ++i)
        dropped += clearSlot(i);
    return dropped;
}

void GraphStore::replacePoints(GraphStore &&from)
{
    for (int i = 0; i < slotCount; ++i) {
        slotKeys[i] = std::move(from.slotKeys[i]);
        slotValues[i] = std::move(from.slotValues[i]);
        // A moved-from vector has no promised content; clearing both leaves the source empty with
        // its pairs still matching.
        from.slotKeys[i].clear();
        from.slotValues[i].clear();
    }
}

const QVector<double> &GraphStore::keys(int index) const
{
    return validSlot(index) ? slotKeys[index] : noPoints;
}

const QVector<double> &GraphStore::values(int index) const
{
    return validSlot(index) ? slotValues[index] : noPoints;
}

qint64 GraphStore::pointCount() const
{
    qint64 count = 0;
    for (const QVector<double> &k : slotKeys)
        count += k.size();
    return count;
}

int GraphStore::longestSlot() const
{
    int longest = 0;
    for (const QVector<double> &k : slotKeys)
        longest = qMax(longest, k.size());
    return longest;
}

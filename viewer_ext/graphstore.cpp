// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer_ext/graphstore.h"

#include <utility>

namespace {

const QVector<double> noPoints;

} // namespace

bool GraphStore::refuses(int index, const char *operation) const
{
    if (ValidSlot(index))
        return false;
    qWarning("GraphStore::%s: slot %d is outside 0..%d", operation, index, slotCount - 1);
    return true;
}

qint64 GraphStore::Restart(qint64 timeBaseMs)
{
    const qint64 dropped = Clear();
    timeBase = timeBaseMs;
    return dropped;
}

bool GraphStore::AddPoint(int index, double time_ms, double value)
{
    return AddPointAtKey(index, KeyAt(time_ms), value);
}

bool GraphStore::AddPointAtKey(int index, double key, double value)
{
    if (refuses(index, "AddPointAtKey"))
        return false;
    keys[index].append(key);
    values[index].append(value);
    return true;
}

void GraphStore::Reserve(int index, int count)
{
    if (refuses(index, "Reserve"))
        return;
    keys[index].reserve(count);
    values[index].reserve(count);
}

qint64 GraphStore::ClearSlot(int index)
{
    if (refuses(index, "ClearSlot"))
        return 0;
    const qint64 dropped = keys[index].size();
    keys[index].clear();
    values[index].clear();
    return dropped;
}

qint64 GraphStore::Clear()
{
    qint64 dropped = 0;
    for (int i = 0; i < slotCount; ++i)
        dropped += ClearSlot(i);
    return dropped;
}

void GraphStore::ReplacePoints(GraphStore &&from)
{
    for (int i = 0; i < slotCount; ++i) {
        keys[i] = std::move(from.keys[i]);
        values[i] = std::move(from.values[i]);
        from.keys[i].clear();
        from.values[i].clear();
    }
}

const QVector<double> &GraphStore::Keys(int index) const
{
    return ValidSlot(index) ? keys[index] : noPoints;
}

const QVector<double> &GraphStore::Values(int index) const
{
    return ValidSlot(index) ? values[index] : noPoints;
}

qint64 GraphStore::PointCount() const
{
    qint64 count = 0;
    for (const QVector<double> &k : keys)
        count += k.size();
    return count;
}

int GraphStore::LongestSlot() const
{
    int longest = 0;
    for (const QVector<double> &k : keys)
        longest = qMax(longest, k.size());
    return longest;
}

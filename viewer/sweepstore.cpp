// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/sweepstore.h"

SweepStore::SweepStore(int points)
    : points(points)
{
}

// With 1000 points, the call after key 999 finds 0 + 1000 > 999, moves the full sweep to previous
// and returns key 0.
double SweepStore::add(double value, qint64 timeMs, bool *sweepEnded)
{
    *sweepEnded = firstKey + current.keys.size() > points - 1;
    if (*sweepEnded) {
        // Swapped, not copied: the ended sweep's memory becomes the previous one's.
        previous.keys.swap(current.keys);
        previous.values.swap(current.values);
        previous.times.swap(current.times);
        // After the swap these lists hold the sweep before the previous one, which is dropped
        // here.
        current.keys.clear();
        current.values.clear();
        current.times.clear();
        firstKey = 0;
    }
    const double key = firstKey + current.keys.size();
    current.keys.append(key);
    current.values.append(value);
    current.times.append(timeMs);
    return key;
}

qint64 SweepStore::clear(int first)
{
    // Keeps the next key inside a sweep: with 1000 points, 1500 becomes 999.
    firstKey = qBound(0, first, points - 1);
    const qint64 held = current.keys.size() + previous.keys.size();
    current = SweepCsv::Sweep();
    previous = SweepCsv::Sweep();
    return held;
}

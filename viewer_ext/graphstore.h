// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef GRAPHSTORE_H
#define GRAPHSTORE_H

#include <QVector>
#include <QtGlobal>

// The points of the time plot's 20 slots. Point n of a slot is (key n, value n) in order of
// arrival; keys are seconds since the time base and need be neither increasing, unique nor finite.
// The graph files and the CSV export read it; the plotter draws from it.
class GraphStore
{
public:
    static constexpr int slotCount = 20;
    // Ten minutes at the full line rate are under 500,000 points; twice that is still drawn at
    // once. The window starts the plot over before passing it, and a larger file is not loaded.
    static constexpr qint64 maxPoints = 1000000;

    static bool ValidSlot(int index) { return index >= 0 && index < slotCount; }

    // Milliseconds since the epoch that key 0 stands for.
    qint64 TimeBase() const { return timeBase; }
    // Empties every slot and counts keys from `timeBaseMs` on; returns the points dropped.
    qint64 Restart(qint64 timeBaseMs);
    // The key of a point stamped `time_ms`: seconds since the time base.
    double KeyAt(double time_ms) const { return (time_ms - double(timeBase)) / 1000.0; }

    // Appends a point stamped `time_ms` (milliseconds since the epoch) at KeyAt(time_ms). A slot
    // outside 0..19 is refused with a warning: false.
    bool AddPoint(int index, double time_ms, double value);
    // The same with the key already in seconds.
    bool AddPointAtKey(int index, double key, double value);
    // Room for `count` points in a slot ahead of a long run of appends.
    void Reserve(int index, int count);

    // Empty one slot or all of them, the time base untouched; the points dropped.
    qint64 ClearSlot(int index);
    qint64 Clear();
    // Every slot takes the points `from` holds in it, whatever this store held before; the time
    // base stays this store's own.
    void ReplacePoints(GraphStore &&from);

    // A slot outside 0..19 reads as empty.
    const QVector<double> &Keys(int index) const;
    const QVector<double> &Values(int index) const;
    int Count(int index) const { return Keys(index).size(); }
    // Points held in all slots together.
    qint64 PointCount() const;
    // The largest point count of any slot.
    int LongestSlot() const;

private:
    bool refuses(int index, const char *operation) const;

    QVector<double> keys[slotCount];
    QVector<double> values[slotCount];
    qint64 timeBase = 0;
};

#endif // GRAPHSTORE_H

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

    static bool validSlot(int index) { return index >= 0 && index < slotCount; }

    // Milliseconds since the epoch that key 0 stands for.
    qint64 timeBase() const { return base; }
    // Empties every slot and counts keys from `timeBaseMs` on; returns the points dropped.
    qint64 restart(qint64 timeBaseMs);
    // The key of a point stamped `timeMs`: seconds since the time base.
    double keyAt(double timeMs) const { return (timeMs - double(base)) / 1000.0; }

    // Appends a point stamped `timeMs` (milliseconds since the epoch) at keyAt(timeMs). A slot
    // outside 0..19 is refused with a warning: false.
    bool addPoint(int index, double timeMs, double value);
    // The same with the key already in seconds.
    bool addPointAtKey(int index, double key, double value);
    // Room for `count` points in a slot ahead of a long run of appends.
    void reserve(int index, int count);

    // Empty one slot or all of them, the time base untouched; the points dropped.
    qint64 clearSlot(int index);
    qint64 clear();
    // Every slot takes the points `from` holds in it, whatever this store held before; the time
    // base stays this store's own.
    void replacePoints(GraphStore &&from);

    // A slot outside 0..19 reads as empty.
    const QVector<double> &keys(int index) const;
    const QVector<double> &values(int index) const;
    int count(int index) const { return keys(index).size(); }
    // Points held in all slots together.
    qint64 pointCount() const;
    // The largest point count of any slot.
    int longestSlot() const;

private:
    bool refuses(int index, const char *operation) const;

    QVector<double> slotKeys[slotCount];
    QVector<double> slotValues[slotCount];
    qint64 base = 0;
};

#endif // GRAPHSTORE_H

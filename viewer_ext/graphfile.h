// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef GRAPHFILE_H
#define GRAPHFILE_H

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

#include "viewer_ext/graphstore.h"

// The graph file pair: the text file for people and the binary file of 12-byte records
// (slot, key, value) that can be read back. No plot here, only the files and their reports.
class GraphFile
{
    Q_DECLARE_TR_FUNCTIONS(GraphFile)

public:
    static constexpr int slotCount = GraphStore::slotCount;
    static constexpr int recordSize = 12;
    // A file of more records is refused before it is read.
    static constexpr qint64 maxPoints = GraphStore::maxPoints;

    struct Loaded
    {
        GraphStore store; // the points read, slot by slot in file order; its time base means nothing
        qint64 points = 0;
        qint64 badSlots = 0; // records with a slot outside 0..19
        int tailBytes = 0;   // bytes of an incomplete record at the end
        QString failure;     // why the file could not be read at all; empty when it was
        QString report;      // the one log line about this load
    };

    struct Saved
    {
        bool ok = false;
        QString txtName; // the names as built from the patterns, relative to the working folder
        QString binName;
        QString report; // the one log line about this save
    };

    // Reads a graph binary file; the file is closed again on return.
    static Loaded read(const QString &fileName);

    // Writes both files under temporary names and gives them their real names only when both
    // are whole. The patterns carry %1 for the time stamp; a stamp whose names are taken gets a
    // counter ("_2", "_3", ...), so an earlier save is never replaced.
    static Saved write(const GraphStore &store, const QString &header, const QString &txtPattern,
                       const QString &binPattern, const QDateTime &when);
};

#endif // GRAPHFILE_H

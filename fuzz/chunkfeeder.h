// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CHUNKFEEDER_H
#define CHUNKFEEDER_H

#include <QByteArray>
#include <QObject>

// Stands where the serial side stands: its signal reaches a program's received-chunk slot, which
// is private and so is connected by name. One emission costs far less than invoking by name.
class ChunkFeeder : public QObject
{
    Q_OBJECT

public:
    // Connects `chunk` directly to `slot` ("name(QByteArray)") of `receiver`; false if there is none.
    bool attach(QObject *receiver, const char *slot);
    void feed(const QByteArray &data) { emit chunk(data); }

signals:
    void chunk(QByteArray data);
};

#endif // CHUNKFEEDER_H

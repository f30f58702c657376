// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/chunkfeeder.h"

#include <QMetaMethod>

// Looks the slot up by its normalized signature; the direct connection means that feed returns
// only after the slot has run.
bool ChunkFeeder::attach(QObject *receiver, const char *slot)
{
    const QMetaObject *meta = receiver->metaObject();
    const int index = meta->indexOfSlot(slot);
    if (index < 0)
        return false;
    return bool(connect(this, QMetaMethod::fromSignal(&ChunkFeeder::chunk), receiver, meta->method(index),
                        Qt::DirectConnection));
}

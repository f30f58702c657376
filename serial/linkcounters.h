// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LINKCOUNTERS_H
#define LINKCOUNTERS_H

#include <QMetaType>
#include <QtGlobal>

// Running totals of one program's decoder since it started; they only grow. Small enough to be
// copied across threads a few times a second.
struct LinkCounters
{
    qint64 bytes = 0;
    qint64 frames = 0; // valid frames (viewer_ext) or complete records (viewer)
    qint64 crcErrors = 0;
    qint64 endErrors = 0;
    qint64 resyncs = 0;

    bool operator==(const LinkCounters &o) const
    {
        return bytes == o.bytes && frames == o.frames && crcErrors == o.crcErrors && endErrors == o.endErrors
                && resyncs == o.resyncs;
    }
    bool operator!=(const LinkCounters &o) const { return !(*this == o); }
};

Q_DECLARE_METATYPE(LinkCounters)

#endif // LINKCOUNTERS_H

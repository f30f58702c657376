// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/devsim/faultinjector.h"

FaultInjector::FaultInjector(DeviceModel::Kind kind, const Shares &shares, quint32 seed)
    : kind(kind)
    , shares(shares)
    , random(seed ^ 0x5EED5EEDu)
{
}

bool FaultInjector::happens(double share)
{
    return share > 0 && random.generateDouble() < share;
}

// Bytes that start like a frame or record but are not one: a device restarting mid-frame, a
// second talker on the line.
QByteArray FaultInjector::fakeFrame()
{
    QByteArray fake;
    if (kind == DeviceModel::Height) {
        fake.append(char(0xFE));
        for (int n = int(random.bounded(5)); n > 0; --n)
            fake.append(char(random.bounded(256)));
        return fake;
    }
    fake.append(char(0xAA)).append(char(0xAA));
    if (random.bounded(2) == 0) {
        // The head of a frame: cut off before its end.
        for (int n = int(random.bounded(12)); n > 0; --n)
            fake.append(char(random.bounded(256)));
        return fake;
    }
    // A whole frame with its end sequence and a checksum that does not match.
    uint sum = 0;
    for (int i = 2; i < 11; ++i) {
        const uchar b = uchar(random.bounded(256));
        if (i >= 4)
            sum += b;
        fake.append(char(b));
    }
    fake.append(char(uchar(sum + 1 + random.bounded(255))));
    fake.append(char(0x55)).append(char(0x55));
    return fake;
}

QByteArray FaultInjector::apply(QByteArray frame)
{
    QByteArray out;
    if (happens(shares.stray)) {
        // Noise as a line makes it: any value, sync, lead and end bytes included.
        const int n = 1 + int(random.bounded(3));
        for (int i = 0; i < n; ++i)
            out.append(char(random.bounded(256)));
        ++done.stray;
    }
    if (happens(shares.fakeFrames)) {
        out.append(fakeFrame());
        ++done.fakeFrames;
    }
    if (kind == DeviceModel::Tracker && frame.size() == 14) {
        if (happens(shares.badEnd)) {
            frame[13] = char(0x00);
            ++done.badEnd;
        } else if (happens(shares.badCrc)) {
            frame[11] = char(uchar(frame[11]) ^ 0x5A);
            ++done.badCrc;
        }
    }
    if (happens(shares.loseByte) && !frame.isEmpty()) {
        frame.remove(int(random.bounded(frame.size())), 1);
        ++done.lostBytes;
    }
    out.append(frame);
    return out;
}

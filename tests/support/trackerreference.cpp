// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/trackerreference.h"

// Walks the stream with one index and judges each position afresh from the bytes around it, so
// nothing depends on how the stream would be cut.
QByteArray trackerReferenceScan(const QByteArray &stream)
{
    QByteArray events;
    const auto *s = reinterpret_cast<const uchar *>(stream.constData());
    const int n = stream.size();
    int p = 0;
    while (p < n) {
        if (p + 14 <= n && s[p] == 0xAA && s[p + 1] == 0xAA) {
            const bool endOk = s[p + 12] == 0x55 && s[p + 13] == 0x55;
            // In AA AA 0B 07 03 00 00 00 00 00 00 03 55 55 bytes 4 to 10 add up to 3, which byte
            // 11 repeats.
            int sum = 0;
            for (int i = 4; i <= 10; ++i)
                sum += s[i + p];
            const bool sumOk = (sum % 256) == s[p + 11];
            events.append(endOk && sumOk ? 'F' : (endOk ? 'C' : 'E'));
            events.append(stream.mid(p, 14));
            if (endOk && sumOk) {
                p += 14;
                continue;
            }
        }
        ++p;
    }
    return events;
}

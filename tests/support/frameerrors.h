// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FRAMEERRORS_H
#define FRAMEERRORS_H

#include <QString>

// The frame errors viewer_ext's log tells: its own lines ("Ошибка EndSequence!!!", "Ошибка CRC!!!")
// plus those a summary line of a busy second counts.
struct FrameErrors
{
    int end = 0;
    int crc = 0;
    int summaries = 0;
    int total() const { return end + crc; }

    static FrameErrors inLog(const QString &log);
};

#endif // FRAMEERRORS_H

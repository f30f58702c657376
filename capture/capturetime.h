// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CAPTURETIME_H
#define CAPTURETIME_H

#include <QString>
#include <QtGlobal>

// Moments in a recording as an operator types them: seconds from its time 0 ("42.5", as the
// CSV's t_s), a date and time as the CSV's time_iso ("2026-12-12T15:32:33.123+01:00"; without an
// offset, local time), or a time of day ("15:32:33", the first such moment from the recording's
// start on).
namespace CaptureTime {

// False when the text is none of these; *micros is then untouched.
bool parse(const QString &text, qint64 startMsecsSinceEpoch, qint64 *micros);

} // namespace CaptureTime

#endif // CAPTURETIME_H

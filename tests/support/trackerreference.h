// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TRACKERREFERENCE_H
#define TRACKERREFERENCE_H

#include <QByteArray>

// The plainest reading of a whole tracker stream, to hold the streaming decoder against: at each
// position from left to right, a valid frame (AA AA, 55 55 at its end, checksum) is taken whole
// and the scan goes on after it; otherwise a complete candidate starting with AA AA is noted as
// failed (end sequence before checksum) and the scan moves on one byte. The result lists the
// events in order: 'F' and the frame's 14 bytes, or 'E' / 'C' and the failed candidate's bytes.
QByteArray trackerReferenceScan(const QByteArray &stream);

#endif // TRACKERREFERENCE_H

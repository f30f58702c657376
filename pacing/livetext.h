// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LIVETEXT_H
#define LIVETEXT_H

class QWidget;

// For widgets whose text changes at every picture: the readings, the tracker table and the byte
// log. Their texts are laid out without OpenType shaping (see docs/performance.md). Digits, signs
// and Cyrillic come out the same; only the kerning of some Latin pairs goes.
class LiveText
{
public:
    static void prepare(QWidget *widget);
};

#endif // LIVETEXT_H

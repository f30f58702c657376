// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CONTRAST_H
#define CONTRAST_H

#include <QColor>

// Colours for text that sits on a background the program chose, whatever the desktop's palette.
class Contrast
{
public:
    // Black or white, whichever stands out more against `background`.
    static QColor textOn(const QColor &background);
    // The contrast ratio of two opaque colours as WCAG defines it, 1 (none) to 21 (black on white).
    static double ratio(const QColor &a, const QColor &b);

private:
    static double luminance(const QColor &c);
};

#endif // CONTRAST_H

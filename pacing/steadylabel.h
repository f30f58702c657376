// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef STEADYLABEL_H
#define STEADYLABEL_H

class QLabel;
class QString;

// Sets the text of a label that changes many times a second without laying the window out again
// each time: the label keeps the room of its widest text so far, at the place its layout gave it,
// and only a text that needs more room makes the layout run.
class SteadyLabel
{
public:
    static void setText(QLabel *label, const QString &text);
};

#endif // STEADYLABEL_H

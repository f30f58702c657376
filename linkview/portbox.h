// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PORTBOX_H
#define PORTBOX_H

class QComboBox;

// The port box of both windows.
class PortBox
{
public:
    // Puts the port names into the box in list order, the first one current; the box is not cleared.
    static void fill(QComboBox *box);
    // Makes an editable box hold long paths: its width no longer follows the longest name, long
    // names are shown with the middle left out, and the full path is the box's tooltip.
    // `chars` is the width in characters the box asks for.
    static void setUp(QComboBox *box, int chars);
};

#endif // PORTBOX_H

#ifndef LIVETEXT_H
#define LIVETEXT_H

class QWidget;

// For widgets whose text changes at every picture: the readings, the tracker table and the byte
// log. Their texts are laid out without OpenType shaping, which was most of the cost of drawing
// them. Digits, signs and Cyrillic come out the same; only the kerning of some Latin pairs goes
// (a hex "AA" in the byte log is half a pixel wider).
class LiveText
{
public:
    static void prepare(QWidget *widget);
};

#endif // LIVETEXT_H

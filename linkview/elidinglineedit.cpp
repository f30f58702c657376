// SPDX-License-Identifier: GPL-3.0-or-later
#include "linkview/elidinglineedit.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// QLineEdit's own inner margin around the text.
constexpr int textMargin = 2;

} // namespace

// Paints a text too long for the edit as its head, an ellipsis and its tail while the edit has no
// focus. On each paint shownText() measures the text against textRect(), and paintEvent() draws
// the result itself only if it differs from the real text, which is never changed.
ElidingLineEdit::ElidingLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

QRect ElidingLineEdit::textRect() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const QMargins m = textMargins();
    return r.marginsRemoved(m).adjusted(textMargin, 0, -textMargin, 0);
}

QString ElidingLineEdit::shownText() const
{
    const QString full = text();
    const QFontMetrics fm = fontMetrics();
    const int width = textRect().width();
    if (fm.horizontalAdvance(full) <= width)
        return full;
    // The end of a port path tells adapters apart (serial number, interface), so it gets two
    // thirds of the room and the head the rest.
    const QString ellipsis(QChar(0x2026));
    // With 100 pixels and an ellipsis of 10, room is 90: the head gets at most 30, and if it uses
    // 28 the tail may take 62.
    const int room = width - fm.horizontalAdvance(ellipsis);
    int headChars = 0;
    while (headChars < full.size() && fm.horizontalAdvance(full.left(headChars + 1)) <= room / 3)
        ++headChars;
    const int tailRoom = room - fm.horizontalAdvance(full.left(headChars));
    int tailChars = 0;
    // The bound on the count keeps the tail from repeating characters already in the head.
    while (tailChars < full.size() - headChars && fm.horizontalAdvance(full.right(tailChars + 1)) <= tailRoom)
        ++tailChars;
    return full.left(headChars) + ellipsis + full.right(tailChars);
}

void ElidingLineEdit::paintEvent(QPaintEvent *event)
{
    const QString shown = shownText();
    if (hasFocus() || shown == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    // The base class is not called on this path, so the frame and background must be drawn here
    // before the text.
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(textRect(), int(Qt::AlignLeft | Qt::AlignVCenter), shown);
}

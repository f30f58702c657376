// SPDX-License-Identifier: GPL-3.0-or-later
#include "pacing/steadylabel.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLayout>

namespace {

bool alignIn(QLayout *layout, QWidget *widget, Qt::Alignment alignment)
{
    if (layout->setAlignment(widget, alignment))
        return true;
    for (int i = 0; i < layout->count(); ++i) {
        QLayout *inner = layout->itemAt(i)->layout();
        if (inner && alignIn(inner, widget, alignment))
            return true;
    }
    return false;
}

// Same length, and where they differ both have digits: in a font whose digits are all as wide,
// such texts are as wide as each other, which saves measuring a reading at every picture.
bool sameWidth(const QString &a, const QString &b, const QFontMetrics &metrics)
{
    if (a.size() != b.size())
        return false;
    bool digitsDiffer = false;
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i) == b.at(i))
            continue;
        if (!a.at(i).isDigit() || !b.at(i).isDigit())
            return false;
        digitsDiffer = true;
    }
    if (!digitsDiffer)
        return true;
    const int zero = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) != zero)
            return false;
    }
    return true;
}

} // namespace

void SteadyLabel::setText(QLabel *label, const QString &text)
{
    if (!label || label->text() == text)
        return;
    // A widget of fixed size asks its layout for nothing when its contents change.
    const bool held = label->minimumSize() == label->maximumSize();
    const QString before = label->text();
    label->setText(text);
    if (held && sameWidth(before, text, label->fontMetrics()))
        return;
    const QSize wanted = label->sizeHint().expandedTo(label->minimumSizeHint());
    if (held && wanted.width() <= label->width() && wanted.height() <= label->height())
        return;
    if (!held) {
        // Where the layout put the label's text so far: at the left of its cell, centred in height.
        if (QWidget *parent = label->parentWidget()) {
            if (QLayout *layout = parent->layout())
                alignIn(layout, label, Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    label->setFixedSize(wanted.expandedTo(label->minimumSize()).expandedTo(held ? label->size() : QSize()));
}

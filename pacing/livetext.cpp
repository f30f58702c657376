// SPDX-License-Identifier: GPL-3.0-or-later
#include "pacing/livetext.h"

#include <QFont>
#include <QWidget>

void LiveText::prepare(QWidget *widget)
{
    // A copy of the widget's own font keeps what a form set on it (the readings' large sizes).
    QFont font = widget->font();
    font.setStyleStrategy(QFont::PreferNoShaping);
    widget->setFont(font);
}

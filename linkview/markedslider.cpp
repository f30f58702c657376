// SPDX-License-Identifier: GPL-3.0-or-later
#include "linkview/markedslider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

// A horizontal slider that draws coloured marks at given values and jumps to the place where its
// groove is clicked. Clicks and marks use the same geometry, the handle's width taken off the
// slider's, so a click on a mark lands on its value as nearly as the pixels allow.
MarkedSlider::MarkedSlider(QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
}

void MarkedSlider::setMarks(const QVector<Mark> &list)
{
    marks = list;
    update();
}

void MarkedSlider::mousePressEvent(QMouseEvent *event)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // Other buttons, a press on the handle and an empty range keep the usual slider behaviour,
    // dragging included.
    if (event->button() != Qt::LeftButton || handle.contains(event->pos()) || maximum() <= minimum()) {
        QSlider::mousePressEvent(event);
        return;
    }
    const int room = width() - handle.width();
    // Half the handle is taken off so that its centre lands under the pointer: width 210, handle
    // 10, range 0 to 100 and a click at 105 give position 100 of 200, value 50.
    const int value = QStyle::sliderValueFromPosition(minimum(), maximum(), event->pos().x() - handle.width() / 2,
                                                      room);
    setValue(value);
    // Sent after setValue(), so receivers already see the new value, and sent even when the value
    // did not change.
    emit jumped(value);
    event->accept();
}

void MarkedSlider::paintEvent(QPaintEvent *event)
{
    QSlider::paintEvent(event);
    if (marks.isEmpty() || maximum() <= minimum())
        return;
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const int room = width() - handle.width();
    QPainter painter(this);
    // Below the groove, where the handle does not hide them.
    const int top = height() - qMax(3, height() / 4);
    int lastX = -1;
    QColor lastColour;
    for (const Mark &m : marks) {
        // The reverse of the click's mapping: value 50 in that example is drawn at 105.
        const int x = handle.width() / 2 + QStyle::sliderPositionFromValue(minimum(), maximum(), m.value, room);
        // Thousands of marks in a pixel are drawn once.
        if (x == lastX && m.colour == lastColour)
            continue;
        lastX = x;
        lastColour = m.colour;
        painter.setPen(m.colour);
        painter.drawLine(x, top, x, height() - 1);
    }
}

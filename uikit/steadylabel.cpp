#include "steadylabel.h"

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

} // namespace

void SteadyLabel::setText(QLabel *label, const QString &text)
{
    if (!label || label->text() == text)
        return;
    // A widget of fixed size asks its layout for nothing when its contents change.
    const bool held = label->minimumSize() == label->maximumSize();
    label->setText(text);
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

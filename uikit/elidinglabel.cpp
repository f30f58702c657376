/*
 * Paints a label's text cut to the present width, while text() keeps the whole of it. When the
 * text fits, painting is left to QLabel.
 */
#include "elidinglabel.h"

#include <QPainter>
#include <QStyle>

ElidingLabel::ElidingLabel(QWidget *parent)
    : QLabel(parent)
{
}

QSize ElidingLabel::minimumSizeHint() const
{
    // Room for a few characters and the ellipsis.
    return {fontMetrics().horizontalAdvance(QStringLiteral("Xxxx…")), QLabel::minimumSizeHint().height()};
}

QString ElidingLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void ElidingLabel::paintEvent(QPaintEvent *event)
{
    // Compared with contentsRect(), the same width that shownText() elides to, so both agree on
    // what fits.
    if (fontMetrics().horizontalAdvance(text()) <= contentsRect().width()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), shownText(),
                          foregroundRole());
}

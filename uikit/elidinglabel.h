#ifndef ELIDINGLABEL_H
#define ELIDINGLABEL_H

#include <QLabel>

// A one-line label that a crowded layout may squeeze: it asks for its whole text, but takes less
// and then shows the text with its end left out. text() stays the whole text.
class ElidingLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidingLabel(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    // What the label shows at its present width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

#endif // ELIDINGLABEL_H

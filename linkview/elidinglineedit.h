// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ELIDINGLINEEDIT_H
#define ELIDINGLINEEDIT_H

#include <QLineEdit>

// A line edit that, while it has no focus, shows a text too long for it with its middle left
// out, so that both the folder and, with more room, the distinctive end of a long port path
// stay visible.
// With focus it is a plain line edit for typing.
class ElidingLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit ElidingLineEdit(QWidget *parent = nullptr);

    // What the edit shows while it has no focus.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textRect() const;
};

#endif // ELIDINGLINEEDIT_H

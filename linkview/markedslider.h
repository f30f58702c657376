// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef MARKEDSLIDER_H
#define MARKEDSLIDER_H

#include <QColor>
#include <QSlider>
#include <QVector>

// A horizontal slider with marks painted under its groove (the replay's troubles), that jumps to
// where it is clicked instead of paging towards it.
class MarkedSlider : public QSlider
{
    Q_OBJECT

public:
    struct Mark
    {
        int value = 0;
        QColor colour;
    };

    explicit MarkedSlider(QWidget *parent = nullptr);

    void setMarks(const QVector<Mark> &marks);
    int markCount() const { return marks.size(); }

signals:
    // A click on the groove moved the handle there.
    void jumped(int value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QVector<Mark> marks;
};

#endif // MARKEDSLIDER_H

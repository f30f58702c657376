// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TITLEDAXIS_H
#define TITLEDAXIS_H

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include <qcustomplot.h>

// An axis that draws its title as QCustomPlot does, but lays it out once instead of at every
// picture (see docs/performance.md). The title is kept as the pixels QCustomPlot's drawing gives,
// and drawn again while nothing that shapes it changes. Clicks on the title select it as before.
class TitledAxis : public QCPAxis
{
    Q_OBJECT

public:
    TitledAxis(QCPAxisRect *rect, AxisType type);

    double selectTest(const QPointF &pos, bool onlySelectable, QVariant *details = nullptr) const override;

protected:
    void draw(QCPPainter *painter) override;

private:
    struct Shape
    {
        QString text;
        QFont font;
        QColor colour;
        int dpi = 0;
        int length = 0; // of the axis rect along the axis
        AxisType side = atLeft;
        QPainter::RenderHints hints;
        bool operator==(const Shape &other) const;
    };

    void drawTitle(QCPPainter *painter, const QPoint &at, int height);
    void paintTitle(QPainter *painter, const QPoint &at, int height) const;
    int titleHeight(QCPPainter *painter, const QFont &font);

    QRect titleBox; // where the title was drawn, for clicks on it
    QString measuredText;
    QFont measuredFont;
    int measuredDpi = 0;
    int measuredHeight = 0;
    Shape cachedShape;
    QImage cached;   // the title's pixels, premultiplied
    QPoint cachedAt; // the image's top left, relative to the title's anchor
};

#endif // TITLEDAXIS_H

// SPDX-License-Identifier: GPL-3.0-or-later
// TitledAxis measures its title once, but the title must come out in QCustomPlot's own pixels,
// in its own place, on every side and with texts longer than the axis, and still be clickable.
#include <QtTest>

#include <qcustomplot.h>

#include "plot/plotwidget.h"
#include "plot/titledaxis.h"

namespace {

QImage picture(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A plot with a second axis on the given side; `titled` makes that axis a TitledAxis.
QCPAxis *addAxis(QCustomPlot *plot, QCPAxis::AxisType type, bool titled, const QString &title, int pointSize)
{
    plot->resize(360, 300);
    QCPAxisRect *rect = plot->axisRect();
    rect->setupFullAxesBox();
    QCPAxis *axis = rect->addAxis(type, titled ? new TitledAxis(rect, type) : nullptr);
    axis->setRange(-250, 500);
    axis->setLabel(title);
    QFont font = plot->font();
    font.setPointSize(pointSize);
    axis->setLabelFont(font);
    axis->setLabelColor(QColor(0, 0, 255));
    axis->setSelectableParts(QCPAxis::spAxis | QCPAxis::spTickLabels | QCPAxis::spAxisLabel);
    plot->setInteractions(QCP::iSelectAxes);
    return axis;
}

bool isTitle(const QVariant &part)
{
    return part.value<QCPAxis::SelectablePart>() == QCPAxis::spAxisLabel;
}

// The axis selects its title one pixel away from this point.
bool titleNextTo(QCPAxis *axis, int x, int y)
{
    for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
        QVariant part;
        if (axis->selectTest(QPointF(x + step.x(), y + step.y()), true, &part) >= 0 && isTitle(part))
            return true;
    }
    return false;
}

} // namespace

class tst_TitledAxis : public QObject
{
    Q_OBJECT

private slots:
    void sameAsQCustomPlot_data();
    void sameAsQCustomPlot();
};

void tst_TitledAxis::sameAsQCustomPlot_data()
{
    QTest::addColumn<QCPAxis::AxisType>("type");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("plotWidget"); // the windows' plot, with image buffers
    QTest::addRow("left") << QCPAxis::atLeft << QStringLiteral("Высота, см") << 9 << true;
    QTest::addRow("bottom") << QCPAxis::atBottom << QStringLiteral("Время, чч:мм:сс") << 9 << true;
    QTest::addRow("right, large") << QCPAxis::atRight << QStringLiteral("Скорость, м/с") << 16 << true;
    QTest::addRow("top, two lines") << QCPAxis::atTop << QStringLiteral("Дальность\nм") << 10 << true;
    QTest::addRow("left, longer than the axis")
            << QCPAxis::atLeft << QStringLiteral("Высота над уровнем моря в сантиметрах, отсчёт от нуля прибора") << 12
            << true;
    QTest::addRow("left, pixmap buffers") << QCPAxis::atLeft << QStringLiteral("Высота, см") << 9 << false;
}

void tst_TitledAxis::sameAsQCustomPlot()
{
    QFETCH(QCPAxis::AxisType, type);
    QFETCH(QString, title);
    QFETCH(int, pointSize);
    QFETCH(bool, plotWidget);

    QCustomPlot plain;
    QScopedPointer<QCustomPlot> ownPlot(plotWidget ? new PlotWidget : new QCustomPlot);
    QCustomPlot &own = *ownPlot;
    QCPAxis *plainAxis = addAxis(&plain, type, false, title, pointSize);
    QCPAxis *ownAxis = addAxis(&own, type, true, title, pointSize);
    QVERIFY(qobject_cast<TitledAxis *>(ownAxis));
    plain.replot();
    own.replot();
    const QImage expected = picture(&plain);
    QCOMPARE(picture(&own), expected);
    // Drawn again from what was measured, and after the title changed.
    own.replot();
    QCOMPARE(picture(&own), expected);
    for (QCPAxis *axis : {plainAxis, ownAxis}) {
        axis->setLabel(title + QStringLiteral(" (2)"));
        axis->parentPlot()->replot();
    }
    QCOMPARE(picture(&own), picture(&plain));

    // Every point of the plot selects the same part of the axis as on QCustomPlot's axis, the
    // title included; and a selected title is drawn in its selected font and colour.
    int onTitle = 0;
    for (int y = 0; y < plain.height(); y += 3) {
        for (int x = 0; x < plain.width(); x += 3) {
            QVariant plainPart;
            QVariant ownPart;
            const double plainDistance = plainAxis->selectTest(QPointF(x, y), true, &plainPart);
            const double ownDistance = ownAxis->selectTest(QPointF(x, y), true, &ownPart);
            if ((ownDistance >= 0) != (plainDistance >= 0) && isTitle(ownPart)) {
                // Under Qt 6, QCustomPlot's box for a bottom or right title leaves out its
                // outermost rows of pixels; the title's drawing does not differ.
                QVERIFY2(titleNextTo(plainAxis, x, y), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                continue;
            }
            QCOMPARE(ownDistance >= 0, plainDistance >= 0);
            if (plainDistance < 0)
                continue;
            QCOMPARE(ownPart.value<QCPAxis::SelectablePart>(), plainPart.value<QCPAxis::SelectablePart>());
            onTitle += isTitle(plainPart);
        }
    }
    QVERIFY(onTitle > 0);
    for (QCPAxis *axis : {plainAxis, ownAxis}) {
        axis->setSelectedParts(QCPAxis::spAxisLabel);
        axis->parentPlot()->replot();
    }
    QCOMPARE(picture(&own), picture(&plain));

    // An export draws the axis in full, as QCustomPlot does.
    QCOMPARE(own.toPixmap(300, 240).toImage(), plain.toPixmap(300, 240).toImage());
}

QTEST_MAIN(tst_TitledAxis)
#include "tst_titledaxis.moc"

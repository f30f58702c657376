// SPDX-License-Identifier: GPL-3.0-or-later
// Each program's real window on the screen it is given (the suite runs it under Xvfb on 1920x1080
// at scale factors 1 and 2): the window and its minimum fit the available area, every control is
// inside the window and not squeezed below what it needs, and where the start size fits it stays.
// Built once per program.
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QWindow>
#include <QtTest>

#include "mainwindow.h"
#include "tests/support/programundertest.h"
#include "qcustomplot.h"

namespace {

const QSize startSize = programUnderTest().startSize;

// What the form's start size is the size of.
QSize formSize(const QMainWindow *w)
{
    return programUnderTest().startSizeIsCentral ? w->centralWidget()->size() : w->size();
}

} // namespace

class tst_SmallScreen : public QObject
{
    Q_OBJECT

private slots:
    void windowFitsTheScreen();
    void everyControlIsInside();
    void plotLinesScaleAlike();

private:
    MainWindow *shownWindow();
    QScopedPointer<MainWindow> window;
};

MainWindow *tst_SmallScreen::shownWindow()
{
    window.reset(new MainWindow);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.data()))
        qWarning("window not exposed");
    QTest::qWait(200);
    return window.data();
}

void tst_SmallScreen::windowFitsTheScreen()
{
    MainWindow *w = shownWindow();
    const QRect available = w->windowHandle()->screen()->availableGeometry();
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
    qInfo("screen %dx%d at %.2f, window %dx%d, minimum %dx%d", available.width(), available.height(), scale, w->width(),
          w->height(), w->minimumWidth(), w->minimumHeight());
    QVERIFY(w->minimumWidth() <= available.width());
    QVERIFY(w->minimumHeight() <= available.height());
    QVERIFY2(available.contains(w->frameGeometry()), "the window reaches past the screen");
    // The window's own layout needs no more than the screen either.
    QVERIFY(w->minimumSizeHint().width() <= available.width());
    QVERIFY(w->minimumSizeHint().height() <= available.height());
    const QSize frame = w->frameGeometry().size() - w->geometry().size();
    const QSize around = w->size() - formSize(w);
    if (available.width() >= startSize.width() + around.width() + frame.width()
        && available.height() >= startSize.height() + around.height() + frame.height()) {
        QCOMPARE(formSize(w), startSize);
    } else {
        QVERIFY(formSize(w).width() < startSize.width() || formSize(w).height() < startSize.height());
    }
}

void tst_SmallScreen::everyControlIsInside()
{
    MainWindow *w = shownWindow();
    const QRect inside = w->rect();
    int controls = 0;
    QList<QPair<QString, QRect>> placed;
    const QList<QWidget *> all = w->findChildren<QWidget *>();
    for (QWidget *widget : all) {
        const bool control = qobject_cast<QAbstractButton *>(widget) || qobject_cast<QComboBox *>(widget)
                || qobject_cast<QTableWidget *>(widget) || qobject_cast<QTextEdit *>(widget)
                || qobject_cast<QCustomPlot *>(widget) || qobject_cast<QStatusBar *>(widget)
                || (qobject_cast<QLabel *>(widget) && widget->objectName().startsWith(QLatin1String("label_")));
        // Controls inside another control (a combo box's line edit) are part of it.
        bool inner = false;
        for (QWidget *up = widget->parentWidget(); up && up != w; up = up->parentWidget())
            inner = inner || qobject_cast<QComboBox *>(up) || qobject_cast<QAbstractScrollArea *>(up)
                    || qobject_cast<QStatusBar *>(up);
        if (inner || !control || !widget->isVisibleTo(w) || widget->objectName().isEmpty()
            || widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        ++controls;
        const QRect rect(widget->mapTo(w, QPoint(0, 0)), widget->size());
        const QString name = widget->objectName();
        QVERIFY2(inside.contains(rect),
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 is not inside %6x%7")
                                    .arg(name)
                                    .arg(rect.x())
                                    .arg(rect.y())
                                    .arg(rect.width())
                                    .arg(rect.height())
                                    .arg(inside.width())
                                    .arg(inside.height())));
        // Squeezed below what its layout gives it, a control would overlap its neighbours.
        QVERIFY2(!widget->size().isEmpty(), qPrintable(name));
        for (const QPair<QString, QRect> &other : qAsConst(placed)) {
            QVERIFY2(!other.second.intersects(rect),
                     qPrintable(QStringLiteral("%1 overlaps %2").arg(name, other.first)));
        }
        placed.append(qMakePair(name, rect));
    }
    QVERIFY2(controls >= 8, qPrintable(QString::number(controls)));
}

// A level curve between grid lines, read off the picture down one column of device pixels: each
// line's width is its ink, the sum of how far its pixels are from the background towards its
// colour. The curve has at least the ink of a grid line, and the grid lines are all equally wide.
void tst_SmallScreen::plotLinesScaleAlike()
{
    MainWindow *w = shownWindow();
    auto *plot = w->findChild<QCustomPlot *>();
    QVERIFY(plot);
    QCPGraph *curve = plot->graph(0);
    QVERIFY(curve && curve->visible());
    QCPAxis *valueAxis = curve->valueAxis();
    QCPAxis *keyAxis = curve->keyAxis();
    const QVector<double> ticks = valueAxis->tickVector();
    QVERIFY(ticks.size() >= 3);
    // A third of the way between two grid lines; the dotted sub grid would only blur the reading.
    const double level = ticks.at(1) + (ticks.at(2) - ticks.at(1)) * 0.3;
    curve->setData({keyAxis->range().lower - 1, keyAxis->range().upper + 1}, {level, level});
    for (QCPAxis *axis : plot->axisRect()->axes())
        axis->grid()->setSubGridVisible(false);
    plot->replot();
    const QImage image = plot->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double ratio = image.devicePixelRatio();
    const int x = int(keyAxis->coordToPixel(keyAxis->range().center()) * ratio) + 3;
    // The grid drawn is the one of the axes the value axis drives.
    QCPAxis *gridAxis = plot->yAxis;
    const int gridGray = qGray(gridAxis->grid()->pen().color().rgb());
    const int curveGray = qGray(curve->pen().color().rgb());
    QVERIFY(gridGray - curveGray > 60);

    // The ink of the line drawn across device row y, in widths of a line of its colour: the
    // unbroken run of rows darker than the background around y.
    const auto inkAt = [&](int y, int gray) {
        const auto dark = [&](int row) { return row >= 0 && row < image.height() && qGray(image.pixel(x, row)) < 250; };
        int from = y, to = y;
        while (dark(from - 1) && y - from < 6)
            --from;
        while (dark(to + 1) && to - y < 6)
            ++to;
        double ink = 0;
        for (int row = from; row <= to; ++row)
            ink += double(255 - qGray(image.pixel(x, row))) / double(255 - gray);
        return ink;
    };
    const double curveInk = inkAt(int(valueAxis->coordToPixel(level) * ratio), curveGray);
    QVector<double> gridInks;
    for (double tick : gridAxis->tickVector()) {
        const double y = gridAxis->coordToPixel(tick);
        // Lines on the axis rect's edges are the axes' own.
        if (y > plot->axisRect()->rect().top() + 2 && y < plot->axisRect()->rect().bottom() - 2)
            gridInks << inkAt(int(y * ratio), gridGray);
    }
    qInfo("device pixel ratio %.2f: curve %.2f, grid lines %s device pixels", ratio, curveInk, qPrintable([&] {
              QStringList widths;
              for (double ink : qAsConst(gridInks))
                  widths << QString::number(ink, 'f', 2);
              return widths.join(QLatin1Char(' '));
          }()));
    QVERIFY(gridInks.size() >= 2);
    QVERIFY2(curveInk > 0, "the curve is not in the picture");
    for (double ink : qAsConst(gridInks)) {
        QVERIFY2(curveInk >= ink * 0.9, "the curve is fainter than the grid");
        QVERIFY2(qAbs(ink - gridInks.first()) < 0.25, "grid lines of uneven widths");
    }
}

QTEST_MAIN(tst_SmallScreen)
#include "tst_smallscreen.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// A reading shown many times a second keeps its place and room without laying the window out
// again, and a text that needs more room still gets it.
#include <QtTest>

#include <QGridLayout>
#include <QLabel>

#include "pacing/steadylabel.h"

class LayoutCounter : public QObject
{
public:
    int requests = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++requests;
        return false;
    }
};

class tst_SteadyLabel : public QObject
{
    Q_OBJECT

private slots:
    void readingsDoNotLayOutTheWindow();
};

void tst_SteadyLabel::readingsDoNotLayOutTheWindow()
{
    QWidget window;
    auto *grid = new QGridLayout(&window);
    auto *label = new QLabel(QStringLiteral("Высота, м"));
    QFont font = label->font();
    font.setPointSize(16);
    label->setFont(font);
    grid->addWidget(label, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("a much wider neighbour below the reading")), 1, 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint textPlace = label->contentsRect().topLeft() + label->pos();

    SteadyLabel::setText(label, QStringLiteral("Высота: 12.34 м"));
    QCoreApplication::processEvents();
    QCOMPARE(label->text(), QStringLiteral("Высота: 12.34 м"));
    // It stays at the left of its cell, where the layout had put its text.
    QCOMPARE(label->pos().x() + label->contentsRect().left(), textPlace.x());
    QVERIFY(label->width() >= label->sizeHint().width());

    LayoutCounter counter;
    window.installEventFilter(&counter);
    for (const char *reading : {"Высота: 56.78 м", "Высота: 90.12 м", "Высота: 0.00 м", "Высота: 12.30 м"}) {
        SteadyLabel::setText(label, QString::fromUtf8(reading));
        QCoreApplication::processEvents();
        QCOMPARE(label->text(), QString::fromUtf8(reading));
        QVERIFY(label->width() >= label->sizeHint().width());
    }
    QCOMPARE(counter.requests, 0);

    // A wider text gets its room, once.
    SteadyLabel::setText(label, QStringLiteral("Высота: -12345.67 м, за пределами"));
    QCoreApplication::processEvents();
    QVERIFY(label->width() >= label->sizeHint().width());
    QCOMPARE(counter.requests, 1);
}

QTEST_MAIN(tst_SteadyLabel)
#include "tst_steadylabel.moc"

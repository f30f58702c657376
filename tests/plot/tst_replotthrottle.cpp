// SPDX-License-Identifier: GPL-3.0-or-later
// Redraw pacing on a real plot: merged requests, no pictures while idle, texts applied once per
// picture with the last value, and a data layer redrawn alone into what the screen shows.
#include <QSignalSpy>
#include <QtTest>

#include <QLabel>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include "pacing/pacedupdate.h"
#include "plot/replotthrottle.h"

class tst_ReplotThrottle : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void requestsWithinAFrameMakeOnePicture();
    void picturesFollowTheDataAndStopWithIt();
    void dataAFrameAfterTheLastPictureIsShownAtOnce();
    void textsAloneDoNotRedrawThePlot();
    void pacedUpdateShowsTheLastValueOncePerPicture();
    void layerRedrawShowsTheNewData();
    void plotAndTextsAreOnScreenWhenShown();

private:
    QCustomPlot *plot = nullptr;
    ReplotThrottle *throttle = nullptr;
};

void tst_ReplotThrottle::init()
{
    plot = new QCustomPlot;
    plot->resize(400, 300);
    plot->show();
    QVERIFY(QTest::qWaitForWindowExposed(plot));
    throttle = new ReplotThrottle(plot, plot);
}

void tst_ReplotThrottle::cleanup()
{
    delete plot;
    plot = nullptr;
}

void tst_ReplotThrottle::requestsWithinAFrameMakeOnePicture()
{
    QSignalSpy replots(plot, &QCustomPlot::afterReplot);
    QSignalSpy shown(throttle, &ReplotThrottle::shown);
    QVERIFY(replots.isValid() && shown.isValid());
    for (int i = 0; i < 100; ++i)
        throttle->request();
    // Nothing is drawn inside the caller's event: it may still change what the picture shows.
    QCOMPARE(replots.count(), 0);
    QTRY_COMPARE(shown.count(), 1);
    QCOMPARE(replots.count(), 1);
}

void tst_ReplotThrottle::picturesFollowTheDataAndStopWithIt()
{
    QSignalSpy shown(throttle, &ReplotThrottle::shown);
    QElapsedTimer clock;
    clock.start();
    // Requests every 2 ms for a second, as the line brings frames.
    while (clock.elapsed() < 1000) {
        throttle->request();
        QTest::qWait(2);
    }
    const double seconds = clock.elapsed() / 1000.0;
    const int pictures = shown.count();
    QVERIFY2(pictures <= seconds * 1000 / ReplotThrottle::frameMs + 2, qPrintable(QString::number(pictures)));
    QVERIFY2(pictures >= 5, qPrintable(QString::number(pictures)));

    // The last request is shown, then nothing more while nothing changes.
    int settled = -1;
    while (settled != shown.count()) {
        settled = shown.count();
        QTest::qWait(4 * ReplotThrottle::frameMs);
    }
    QTest::qWait(300);
    QCOMPARE(shown.count(), settled);
}

// Kept in step with hand-overs, data handed over once a frame must not wait for a picture counted
// from the end of a slow one: the next picture is due a frame after the last one started. Timers
// fire in the order they are due, so a probe timer shorter than the other way's wait tells the
// two apart on any machine.
void tst_ReplotThrottle::dataAFrameAfterTheLastPictureIsShownAtOnce()
{
    throttle->keepStepWithHandOvers(ReplotThrottle::frameMs, 0);
    constexpr int drawMs = 10; // a slow picture, but shorter than half a frame
    QElapsedTimer started;
    connect(throttle, &ReplotThrottle::aboutToShow, this, [&] {
        started.start();
        QElapsedTimer busy;
        busy.start();
        while (busy.elapsed() < drawMs) {
        }
    });
    QSignalSpy shown(throttle, &ReplotThrottle::shown);
    throttle->request();
    QTRY_COMPARE(shown.count(), 1);
    // A frame and a millisecond after the picture started: the next one is due.
    const qint64 left = ReplotThrottle::frameMs + 1 - started.elapsed();
    if (left > 0)
        QTest::qWait(int(left));

    bool probed = false;
    int shownAtProbe = -1;
    throttle->request();
    QTimer::singleShot(6, this, [&] {
        probed = true;
        shownAtProbe = shown.count();
    });
    QTRY_VERIFY(probed);
    QCOMPARE(shownAtProbe, 2);
}

void tst_ReplotThrottle::textsAloneDoNotRedrawThePlot()
{
    QSignalSpy replots(plot, &QCustomPlot::afterReplot);
    QSignalSpy about(throttle, &ReplotThrottle::aboutToShow);
    throttle->requestShow();
    QTRY_COMPARE(about.count(), 1);
    QCOMPARE(replots.count(), 0);
}

void tst_ReplotThrottle::pacedUpdateShowsTheLastValueOncePerPicture()
{
    int value = 0;
    QList<int> applied;
    PacedUpdate update(throttle, [&] { applied << value; });
    for (value = 1; value <= 50; ++value)
        update.mark();
    value = 50;
    QTRY_COMPARE(applied, QList<int>{50});

    // Nothing marked, nothing applied, even when the plot is redrawn.
    throttle->request();
    QSignalSpy shown(throttle, &ReplotThrottle::shown);
    QTRY_COMPARE(shown.count(), 1);
    QCOMPARE(applied, QList<int>{50});

    // flush() shows a pending value at once.
    value = 7;
    update.mark();
    update.flush();
    QCOMPARE(applied, (QList<int>{50, 7}));
}

void tst_ReplotThrottle::layerRedrawShowsTheNewData()
{
    plot->layer(QStringLiteral("main"))->setMode(QCPLayer::lmBuffered);
    QCPGraph *graph = plot->addGraph();
    graph->setPen(QPen(Qt::black, 3));
    plot->xAxis->setRange(0, 10);
    plot->yAxis->setRange(0, 10);
    graph->setData({0, 10}, {2, 2});
    plot->replot();

    QSignalSpy replots(plot, &QCustomPlot::afterReplot);
    QSignalSpy shown(throttle, &ReplotThrottle::shown);
    graph->setData({0, 10}, {8, 8});
    throttle->requestLayer(graph->layer());
    QTRY_COMPARE(shown.count(), 1);
    QCOMPARE(replots.count(), 0); // axes and grid were not drawn again

    // What the widget shows: the line at 8, none left at 2.
    const QImage picture = plot->grab().toImage();
    const qreal scale = picture.devicePixelRatio(); // the picture's pixels per plot pixel
    const int x = int(plot->xAxis->coordToPixel(5) * scale);
    const auto darkNear = [&](double value) {
        const int y = int(plot->yAxis->coordToPixel(value) * scale);
        for (int dy = -2 * int(scale); dy <= 2 * int(scale); ++dy)
            if (qGray(picture.pixel(x, y + dy)) < 64)
                return true;
        return false;
    };
    QVERIFY(darkNear(8));
    QVERIFY(!darkNear(2));
}

namespace {

// Counts the paint events its widgets get.
struct PaintCounter : QObject
{
    QHash<QObject *, int> paints;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints[watched];
        return false;
    }
};

} // namespace

void tst_ReplotThrottle::plotAndTextsAreOnScreenWhenShown()
{
    // A window as the programs have it: the plot and a label that changes with each picture.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *windowPlot = new QCustomPlot;
    auto *label = new QLabel(QStringLiteral("0"));
    layout->addWidget(windowPlot);
    layout->addWidget(label);
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ReplotThrottle paced(windowPlot);
    PaintCounter counter;
    windowPlot->installEventFilter(&counter);
    label->installEventFilter(&counter);

    int value = 0;
    QHash<QObject *, int> atShown;
    bool wasShown = false;
    connect(&paced, &ReplotThrottle::aboutToShow, label, [&] { label->setText(QString::number(++value)); });
    connect(&paced, &ReplotThrottle::shown, this, [&] {
        atShown = counter.paints;
        wasShown = true;
    });
    QTest::qWait(50);
    for (bool whole : {true, false}) {
        counter.paints.clear();
        wasShown = false;
        if (whole)
            paced.request();
        else
            paced.requestShow();
        QTRY_VERIFY(wasShown);
        // By the time the picture counts as shown, the new text has been painted, and the plot
        // too when it changed: the latency measured at `shown` is what the operator sees.
        QCOMPARE(atShown.value(label), 1);
        QCOMPARE(atShown.value(windowPlot), whole ? 1 : 0);
    }
}

QTEST_MAIN(tst_ReplotThrottle)
#include "tst_replotthrottle.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The height feed's time limit: the last record of a burst, which only a pause confirms, shows
// soon after the burst.
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include "tools/devsim/deviceframes.h"
#include "viewer/heightfeed.h"

class tst_LimitsHeightFeed : public QObject
{
    Q_OBJECT

private slots:
    void lastRecordOfABurstShowsPromptly();
};

void tst_LimitsHeightFeed::lastRecordOfABurstShowsPromptly()
{
    HeightFeed decoder;
    QSignalSpy spy(&decoder, &HeightFeed::heightAfterPause);
    QVERIFY(spy.isValid());
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(decoder.feed(DeviceFrames::heightRecord(1.0) + DeviceFrames::heightRecord(2.0), 0).size(), 1);
    QVERIFY(spy.wait(1000));
    QCOMPARE(spy.count(), 1);
    // 50 ms is the goal; the margin is for a loaded machine.
    QVERIFY2(clock.elapsed() < 150, qPrintable(QString::number(clock.elapsed())));
}

QTEST_MAIN(tst_LimitsHeightFeed)
#include "tst_limits_heightfeed.moc"

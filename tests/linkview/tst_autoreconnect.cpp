// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic reconnect against a link whose requests take longer than the retry interval, as a
// connection to a network server that does not answer does.
#include <QCheckBox>
#include <QThread>
#include <QtTest>

#include <atomic>

#include "linkview/autoreconnect.h"

class tst_AutoReconnect : public QObject
{
    Q_OBJECT

private slots:
    void slowRequestsDoNotPileUp();
    void flappingLinkBacksOff_data();
    void flappingLinkBacksOff();
};

void tst_AutoReconnect::slowRequestsDoNotPileUp()
{
    QCheckBox box;
    box.setChecked(true);
    AutoReconnect reconnect(&box, nullptr);

    QThread thread;
    QObject link;
    link.moveToThread(&thread);
    thread.start();
    reconnect.setLink(&link);

    // Each request holds the link's thread for two and a half intervals.
    int posted = 0;
    std::atomic<int> done{0};
    // Stopped on every way out, a failed check included, and before what the requests count goes.
    struct Stopper
    {
        QThread &thread;
        ~Stopper()
        {
            thread.quit();
            thread.wait();
        }
    } stopper{thread};
    connect(&reconnect, &AutoReconnect::retry, this, [&] {
        ++posted;
        QMetaObject::invokeMethod(
                &link,
                [&] {
                    QThread::msleep(5 * AutoReconnect::intervalMs / 2);
                    ++done;
                },
                Qt::QueuedConnection);
    });
    QVERIFY(reconnect.linkLost(QStringLiteral("tcp://192.0.2.1:4001")));
    QTest::qWait(6 * AutoReconnect::intervalMs + AutoReconnect::intervalMs / 2);
    reconnect.stop();
    // Retrying goes on, one request at a time: at most the one being made is outstanding.
    QVERIFY2(posted >= 2, qPrintable(QString::number(posted)));
    QVERIFY2(posted - done <= 1, qPrintable(QStringLiteral("%1 posted, %2 done").arg(posted).arg(done.load())));
}

void tst_AutoReconnect::flappingLinkBacksOff_data()
{
    // Seconds the link stayed back before each drop (the first drop ends the operator's link).
    QTest::addColumn<QList<int>>("gapsS");
    QTest::addColumn<QList<int>>("delaysS"); // the delay after each drop
    QTest::addColumn<int>("lines");          // lines about the delay
    QTest::addRow("drops right after each return")
            << QList<int>{0, 1, 1, 1, 1, 1, 1, 1, 1} << QList<int>{1, 2, 4, 8, 16, 30, 30, 30, 30} << 6;
    QTest::addRow("back a minute each time is no flapping") << QList<int>{0, 61, 61, 61} << QList<int>{1, 1, 1, 1} << 4;
    QTest::addRow("quiet minute starts again") << QList<int>{0, 1, 2, 70, 1} << QList<int>{1, 2, 4, 1, 2} << 5;
}

// The schedule by an injected clock: no test waits out 30 s.
void tst_AutoReconnect::flappingLinkBacksOff()
{
    QFETCH(QList<int>, gapsS);
    QFETCH(QList<int>, delaysS);
    QFETCH(int, lines);
    QCheckBox box;
    box.setChecked(true);
    AutoReconnect reconnect(&box, nullptr);
    qint64 now = 1000000;
    reconnect.setClock([&now] { return now; });
    QSignalSpy messages(&reconnect, &AutoReconnect::message);
    QVERIFY(messages.isValid());
    int restored = 0;
    for (int i = 0; i < gapsS.size(); ++i) {
        now += qint64(gapsS.at(i)) * 1000;
        QVERIFY(reconnect.linkLost(QStringLiteral("tcp://10.0.0.5:4001")));
        QVERIFY(reconnect.retrying());
        QCOMPARE(reconnect.retryDelayMs(), delaysS.at(i) * 1000);
        const int before = messages.count();
        reconnect.connected();
        restored += messages.count() - before;
    }
    QCOMPARE(messages.count() - restored, lines);
    // Each change of the delay is named with the drops of the last minute.
    for (const QList<QVariant> &m : qAsConst(messages)) {
        const QString text = m.at(0).toString();
        QVERIFY2(
                text.contains(QStringLiteral("каждую секунду")) || text.contains(QStringLiteral("восстановлена"))
                        || (text.contains(QStringLiteral("обрывов за минуту")) && text.contains(QStringLiteral(" с "))),
                qPrintable(text));
    }
    // The operator's disconnect forgets the drops.
    reconnect.stop();
    now += 1000;
    QVERIFY(reconnect.linkLost(QStringLiteral("tcp://10.0.0.5:4001")));
    QCOMPARE(reconnect.retryDelayMs(), AutoReconnect::intervalMs);
}

QTEST_MAIN(tst_AutoReconnect)
#include "tst_autoreconnect.moc"

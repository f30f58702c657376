// Automatic reconnect against a link whose requests take longer than the retry interval, as a
// connection to a network server that does not answer does.
#include <QCheckBox>
#include <QThread>
#include <QtTest>

#include <atomic>

#include "autoreconnect.h"

class tst_AutoReconnect : public QObject
{
    Q_OBJECT

private slots:
    void slowRequestsDoNotPileUp();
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

QTEST_MAIN(tst_AutoReconnect)
#include "tst_autoreconnect.moc"

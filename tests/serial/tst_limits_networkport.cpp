// SPDX-License-Identifier: GPL-3.0-or-later
// The network port's time limit: a server that is not there is given up at once, and a silent one
// at the connect timeout, not later.
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include "serial/serialworker.h"
#include "tests/support/silentserver.h"

class tst_LimitsNetworkPort : public QObject
{
    Q_OBJECT

private slots:
    void openFailuresEndInTime_data();
    void openFailuresEndInTime();
};

void tst_LimitsNetworkPort::openFailuresEndInTime_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addRow("nothing listens") << "refused";
    QTest::addRow("name does not resolve") << "unknown";
    QTest::addRow("server never answers") << "silent";
    QTest::addRow("no port number") << "bad";
}

void tst_LimitsNetworkPort::openFailuresEndInTime()
{
    QFETCH(QString, situation);
    SilentServer silent;
    if (situation == QLatin1String("silent"))
        QVERIFY(silent.isValid());
    const QString name = failingTcpAddress(situation, silent);

    SerialWorker worker;
    worker.setConnectTimeoutMs(700);
    QSignalSpy failed(&worker, &SerialWorker::openFailed);
    QVERIFY(failed.isValid());
    serialPortSettings_t s;
    s.name = name;
    s.stopBits = QSerialPort::TwoStop;
    QElapsedTimer took;
    took.start();
    QCOMPARE(worker.openPort(&s), 12);
    QCOMPARE(failed.count(), 1);
    QVERIFY2(took.elapsed() < 3000, qPrintable(QString::number(took.elapsed())));
}

QTEST_MAIN(tst_LimitsNetworkPort)
#include "tst_limits_networkport.moc"

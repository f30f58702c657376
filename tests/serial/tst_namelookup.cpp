// SPDX-License-Identifier: GPL-3.0-or-later
// A server name whose lookup never ends: the lookup has a bound and words of its own, apart from
// the connect timeout, and a worker asked to stop leaves it at once. The test runs in a network
// and a set of mounts of its own, where the resolver asks a local name server that never answers.
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>
#include <QtTest>

#include <sched.h>
#include <sys/mount.h>

#include "serial/serialworker.h"

class tst_NameLookup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lookupHasItsOwnBound();
    void stopEndsALookupAtOnce();

private:
    QTemporaryDir folder;
    QScopedPointer<QUdpSocket> nameServer;
};

void tst_NameLookup::initTestCase()
{
    QVERIFY(folder.isValid());
    // Only this test's process sees the network, the mount and so the silent name server.
    if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0)
        QSKIP("a network of the test's own needs root (unshare)");
    QCOMPARE(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
    if (QProcess::execute(QStringLiteral("ip"), {"link", "set", "lo", "up"}) != 0)
        QSKIP("the ip command cannot bring up the loopback device");
    const QString conf = folder.filePath(QStringLiteral("resolv.conf"));
    QFile file(conf);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("nameserver 127.0.0.1\noptions timeout:30 attempts:1\n");
    file.close();
    if (::mount(QFile::encodeName(conf).constData(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
        QSKIP("/etc/resolv.conf cannot be replaced in the test's mounts");
    nameServer.reset(new QUdpSocket);
    QVERIFY(nameServer->bind(QHostAddress::LocalHost, 53));
}

void tst_NameLookup::lookupHasItsOwnBound()
{
    SerialWorker worker;
    worker.setLookupTimeoutMs(300);
    worker.setConnectTimeoutMs(5000);
    QSignalSpy failed(&worker, &SerialWorker::openFailed);
    QVERIFY(failed.isValid());
    serialPortSettings_t s;
    s.name = QStringLiteral("tcp://never.test:4001");
    QElapsedTimer took;
    took.start();
    QCOMPARE(worker.openPort(&s), 12);
    // The lookup's bound, not the connect timeout, nor the resolver's 30 s.
    QVERIFY2(took.elapsed() >= 300 && took.elapsed() < 4000, qPrintable(QString::number(took.elapsed())));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toInt(), int(SerialWorker::HostNotFound));
    QCOMPARE(failed.at(0).at(1).toString(), QStringLiteral("name never.test not resolved in 0.3 s"));
    QVERIFY(nameServer->hasPendingDatagrams());
}

void tst_NameLookup::stopEndsALookupAtOnce()
{
    while (nameServer->hasPendingDatagrams())
        nameServer->receiveDatagram();
    QThread thread;
    auto *worker = new SerialWorker();
    worker->setLookupTimeoutMs(60000);
    worker->moveToThread(&thread);
    connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    QSignalSpy failed(worker, &SerialWorker::openFailed);
    QVERIFY(failed.isValid());
    thread.start();
    QMetaObject::invokeMethod(worker, [worker] {
        serialPortSettings_t s;
        s.name = QStringLiteral("rfc2217://never.test:4001");
        worker->openPort(&s);
    });
    // The resolver has asked: the lookup is under way.
    QTRY_VERIFY(nameServer->hasPendingDatagrams());
    QElapsedTimer took;
    took.start();
    thread.requestInterruption();
    thread.quit();
    QVERIFY(thread.wait(5000));
    QVERIFY2(took.elapsed() < 1000, qPrintable(QString::number(took.elapsed())));
    QCOMPARE(failed.count(), 1);
}

QTEST_GUILESS_MAIN(tst_NameLookup)
#include "tst_namelookup.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/ser2netserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>
#include <QThread>

#include "tests/support/silentserver.h"

// Runs ser2net as a child process between a TCP port and a pseudo-terminal line. start() opens the
// line, picks the port and writes the configuration, then leaves the rest to startServer(), which
// returns once the port is listening. Line, port and configuration outlast stopServer(), so
// startServer() alone brings the server back, but only after a start() that got as far as writing
// them.
Ser2NetServer::Ser2NetServer(Protocol protocol, const QString &settings)
    : protocol(protocol)
    , lineSettings(settings)
{
}

Ser2NetServer::~Ser2NetServer()
{
    // Ends the server before the members are destroyed, while its line and configuration folder
    // still exist.
    stopServer();
}

QString Ser2NetServer::url() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
            .arg(protocol == Raw ? QStringLiteral("tcp") : QStringLiteral("rfc2217"))
            .arg(tcpPort);
}

bool Ser2NetServer::start(bool openTestEnd)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ser2net"),
                                       {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")})
                .isEmpty()) {
        failure = QStringLiteral("ser2net is not installed (scripts/setup.sh installs it)");
        return false;
    }
    if (!dir.isValid()) {
        failure = QStringLiteral("no temporary folder");
        return false;
    }
    if (!serialLine.start(openTestEnd)) {
        failure = serialLine.error();
        return false;
    }
    // Chosen once and kept, so that url() stays the same when the server is restarted.
    tcpPort = freeTcpPort();
    if (tcpPort == 0) {
        failure = QStringLiteral("no free TCP port");
        return false;
    }

    QFile config(dir.filePath(QStringLiteral("ser2net.yaml")));
    if (!config.open(QIODevice::WriteOnly | QIODevice::Text)) {
        failure = QStringLiteral("cannot write the ser2net configuration");
        return false;
    }
    QTextStream out(&config);
    // YAML nests by indentation, so the blanks in these strings matter. With kickolduser a new
    // client replaces the one still connected instead of being turned away; local makes the serial
    // device ignore the modem control lines.
    out << "%YAML 1.1\n---\n"
        << "connection: &device\n"
        << "    accepter: " << (protocol == Raw ? "" : "telnet(rfc2217),") << "tcp,127.0.0.1," << tcpPort << "\n"
        << "    enable: on\n"
        << "    options:\n"
        << "      kickolduser: true\n"
        << "    connector: serialdev," << serialLine.devicePath() << "," << lineSettings << ",local\n";
    // Closing also writes out what the text stream still buffers; the file must be complete before
    // ser2net reads it.
    config.close();
    return startServer();
}

bool Ser2NetServer::startServer()
{
    const QString ser2net = QStandardPaths::findExecutable(QStringLiteral("ser2net"),
                                                           {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    // -n: in the foreground, -u: no UUCP lock files, -P: a pid file of its own, not the system's.
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(ser2net,
                 {QStringLiteral("-n"), QStringLiteral("-u"), QStringLiteral("-c"),
                  dir.filePath(QStringLiteral("ser2net.yaml")), QStringLiteral("-P"),
                  dir.filePath(QStringLiteral("ser2net.pid"))});
    if (!server.waitForStarted(5000)) {
        failure = QStringLiteral("ser2net did not start: ") + server.errorString();
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    // A started process does not listen yet, so the port is polled for up to 5 s. If the process
    // ends first, the loop stops at once and its output gives the reason.
    while (!listening()) {
        if (waited.elapsed() > 5000 || server.state() != QProcess::Running) {
            failure = QStringLiteral("ser2net does not listen on %1: %2")
                              .arg(tcpPort)
                              .arg(QString::fromLocal8Bit(server.readAll()));
            return false;
        }
        QThread::msleep(5);
    }
    return true;
}

void Ser2NetServer::stopServer()
{
    if (server.state() == QProcess::NotRunning)
        return;
    server.terminate();
    // Killed only if it has not ended by itself within 3 s.
    if (!server.waitForFinished(3000)) {
        server.kill();
        server.waitForFinished(3000);
    }
}

bool Ser2NetServer::deviceOpen() const
{
    if (server.state() != QProcess::Running)
        return false;
    // The links in /proc/PID/fd name the real device, so a symbolic link in devicePath() has to be
    // resolved or the comparison would never match.
    const QString device = QFileInfo(serialLine.devicePath()).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(server.processId()));
    const QStringList entries = fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
    for (const QString &fd : entries) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == device)
            return true;
    }
    return false;
}

bool Ser2NetServer::listening() const
{
    // Asking the kernel, not connecting: a probe connection would open the server's device.
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray local = QByteArray("0100007F:") + QByteArray::number(tcpPort, 16).toUpper().rightJustified(4, '0');
    const QList<QByteArray> rows = table.readAll().split('\n');
    for (const QByteArray &row : rows) {
        const QList<QByteArray> f = row.simplified().split(' ');
        // Field 1 is the local address and field 3 the state, where 0A means listening.
        // simplified() removes the column padding that would otherwise shift the indexes.
        if (f.size() > 3 && f.at(1) == local && f.at(3) == "0A")
            return true;
    }
    return false;
}

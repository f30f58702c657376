// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/simulatorprocess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>

// Starts the simulator, waits for its end and parses the counts it prints to standard error. The
// order is run(), finish(), summary(), because finish() collects the text that summary() searches.
// A simulator still running at destruction is killed and waited for, so that no child process is
// left behind.
SimulatorProcess::~SimulatorProcess()
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(2000);
    }
}

bool SimulatorProcess::run(const QStringList &arguments)
{
    process.start(QStringLiteral(VANDOR_SIM_PATH), arguments);
    // True only says that the program started; how it ended is for finish() to tell.
    return process.waitForStarted(5000);
}

bool SimulatorProcess::finish(int timeoutMs)
{
    // Keep the caller's event loop turning: the window under test reads while we wait.
    QDeadlineTimer deadline(timeoutMs);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Kept short, so that the caller's events are served again after 5 ms at the latest.
        process.waitForFinished(5);
    }
    // Read after a timeout too, so that errorOutput() has whatever was printed until then.
    stderrText = QString::fromLocal8Bit(process.readAllStandardError());
    return process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
}

SimulatorProcess::Summary SimulatorProcess::summary() const
{
    static const QRegularExpression line(QStringLiteral(
            "sent (\\d+) messages \\((\\d+) bytes\\), dropped (\\d+) while nobody read; "
            "bad checksum (\\d+), bad end (\\d+), stray gaps (\\d+), lost bytes (\\d+), fake frames (\\d+)"));
    // Without a matching line the counts stay -1, which sets a missing summary apart from a true
    // count of 0.
    Summary s;
    const QRegularExpressionMatch m = line.match(stderrText);
    if (m.hasMatch()) {
        s.messages = m.captured(1).toLongLong();
        s.bytes = m.captured(2).toLongLong();
        s.dropped = m.captured(3).toLongLong();
        s.badCrc = m.captured(4).toLongLong();
        s.badEnd = m.captured(5).toLongLong();
        s.stray = m.captured(6).toLongLong();
        s.lostBytes = m.captured(7).toLongLong();
        s.fakeFrames = m.captured(8).toLongLong();
    }
    return s;
}

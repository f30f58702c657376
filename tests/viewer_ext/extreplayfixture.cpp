// SPDX-License-Identifier: GPL-3.0-or-later
#include "extreplayfixture.h"

#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest>

#include "capturecontrols.h"
#include "captureplayer.h"

// Keeps the temporary folder and the windows of a replay test, and runs a recording to its end in
// one of them. Each window from newWindow() is listed for deleteWindows(), which also empties the
// list so that no deleted pointer stays in it.
void ExtReplayFixture::makeFolder()
{
    dir.reset(new QTemporaryDir);
}

void ExtReplayFixture::deleteWindows()
{
    qDeleteAll(windows);
    windows.clear();
}

MainWindow *ExtReplayFixture::newWindow()
{
    auto *window = new MainWindow;
    windows << window;
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("window not exposed");
    return window;
}

bool ExtReplayFixture::replayAll(MainWindow *window, const QString &file, double speed)
{
    CapturePlayer *player = window->capture()->player();
    // Watching starts before the replay does, so a finish signalled within replay() is counted
    // too.
    QSignalSpy done(player, &CapturePlayer::finished);
    window->replay(file, speed);
    // Neither playing nor finished: the replay did not start, and waiting would only use up the 20
    // seconds.
    if (!player->isPlaying() && done.isEmpty())
        return false;
    return done.count() == 1 || done.wait(20000);
}

QString ExtReplayFixture::logText(MainWindow *window)
{
    return child<QTextEdit>(window, "textEdit_log")->toPlainText();
}

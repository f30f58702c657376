// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/windows/programwindowfixture.h"

#include <QComboBox>
#include <QTextEdit>
#include <QtTest>

#include "tests/support/programundertest.h"
#include "tests/support/windowprobe.h"

// Opens the program's main window for a test, works its widgets and reads its log. Widgets are
// looked up by the names programUnderTest() gives, so the same code serves different programs. All
// methods share the window pointer: openWindow() has to come before any lookup, and closeWindow()
// sets it back to null.
void ProgramWindowFixture::openWindow()
{
    window = new MainWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void ProgramWindowFixture::closeWindow()
{
    delete window;
    window = nullptr;
}

QAbstractButton *ProgramWindowFixture::button() const
{
    return child<QAbstractButton>(programUnderTest().connectButton);
}

QStringList ProgramWindowFixture::logLines() const
{
    return WindowProbe::logLines(child<QTextEdit>(QStringLiteral("textEdit_log")));
}

int ProgramWindowFixture::linesWith(const QString &text) const
{
    int n = 0;
    for (const QString &l : logLines())
        n += l.contains(text) ? 1 : 0;
    return n;
}

int ProgramWindowFixture::connectedLines() const
{
    const ProgramUnderTest &program = programUnderTest();
    int n = 0;
    for (const QString &l : logLines())
        n += program.isConnectedLine(l) ? 1 : 0;
    return n;
}

void ProgramWindowFixture::connectTo(const QString &port)
{
    // Lines of earlier connections stay in the log, so the wait is for one more than before: with
    // 2 there already, for the third.
    const int before = connectedLines();
    child<QComboBox>(programUnderTest().portBox)->setCurrentText(port);
    button()->click();
    QTRY_COMPARE_WITH_TIMEOUT(connectedLines(), before + 1, 10000);
    QVERIFY(button()->isChecked());
}

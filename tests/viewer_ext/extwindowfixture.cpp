// SPDX-License-Identifier: GPL-3.0-or-later
#include "extwindowfixture.h"

#include <QComboBox>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include "windowprobe.h"

// Opens a window with no extra ports in its environment and works its connection controls by
// object name. openWindow() must run before the other methods, which look their widgets up in that
// window.
void ExtWindowFixture::openWindow()
{
    qunsetenv("VIEWER_EXTRA_PORTS");
    window = new MainWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void ExtWindowFixture::closeWindow()
{
    delete window;
    window = nullptr;
    qunsetenv("VIEWER_EXTRA_PORTS");
}

QStringList ExtWindowFixture::logLines() const
{
    return WindowProbe::logLines(child<QTextEdit>("textEdit_log"));
}

void ExtWindowFixture::connectTo(const QString &port)
{
    child<QComboBox>("comboBox_com_list")->setCurrentText(port);
    child<QToolButton>("toolButton_connect")->click();
    // Read straight after the click, without waiting: the button must already be checked when
    // click() returns.
    QVERIFY(child<QToolButton>("toolButton_connect")->isChecked());
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "extplotfixture.h"

#include <QComboBox>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include "deviceframes.h"
#include "windowprobe.h"

// Opens the window, feeds it frames over a virtual serial line and waits until the plotter holds
// them. openWindow() has to come first, since the other methods work on the window it creates, and
// result() also needs the line that connectLine() starts.
void ExtPlotFixture::openWindow()
{
    qunsetenv("VIEWER_EXTRA_PORTS");
    window = new MainWindow;
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    plot = window->findChild<QCustomPlot *>(QStringLiteral("widget_plot"));
    plotter = window->graphPlotter();
    control = window->plotControls();
    QVERIFY(plot && control);
    now = 1700000000000;
    // The lambda reads the member at each call, so a test moves the plotter's time by changing it.
    plotter->setClock([this] { return now; });
}

void ExtPlotFixture::closeWindow()
{
    // The window goes first, so it never outlives the line it is connected to.
    delete window;
    window = nullptr;
    delete line;
    line = nullptr;
}

QStringList ExtPlotFixture::logLines() const
{
    return WindowProbe::logLines(window->findChild<QTextEdit *>(QStringLiteral("textEdit_log")));
}

void ExtPlotFixture::connectLine()
{
    line = new VirtualSerialLine;
    QVERIFY2(line->start(), qPrintable(line->error()));
    window->findChild<QComboBox *>(QStringLiteral("comboBox_com_list"))->setCurrentText(line->devicePath());
    window->findChild<QToolButton *>(QStringLiteral("toolButton_connect"))->click();
    QTRY_COMPARE(logLines(), QStringList{"Подключение...OK"});
}

void ExtPlotFixture::result(float r)
{
    QVERIFY(line->write(DeviceFrames::result(3, 20, r, 1.0)));
    // The wait ends when the newest value equals r; sending the same distance twice would end it
    // before the second frame arrived.
    QTRY_VERIFY(!plotter->Values(0).isEmpty() && plotter->Values(0).last() == double(r));
}

void ExtPlotFixture::key(Qt::Key k)
{
    QTest::keyClick(window, k);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Drives a program's real window the way an operator would (connect, tick the boxes) while a
// simulated device sends, and saves what the screen shows of the window:
//   shoot_<program> <output.png> [seconds] [--lang en|ru] [--dark] [--indexed] [--replay FILE --replay-at TIME]
// The device line must be first in the port list (VIEWER_EXTRA_PORTS), as in the demo. --dark takes
// the Fusion style with a dark palette, as a dark desktop theme gives it; --indexed writes the
// picture with at most 256 colours, a fraction of the size, for the documents.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cstdio>

#include "log/loglimit.h"
#include "window/language.h"
#include "mainwindow.h"
#include "serial/qtcompat.h"

namespace {

void wait(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The colours of a dark desktop theme (Fusion with a palette such as qt5ct's "darker").
QPalette darkPalette()
{
    QPalette p;
    const QColor window(53, 53, 53), base(35, 35, 35), text(230, 230, 230), disabled(127, 127, 127);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Link, QColor(42, 130, 218));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::PlaceholderText, disabled);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

void click(QWidget *window, const char *name)
{
    if (auto *button = window->findChild<QAbstractButton *>(QLatin1String(name)))
        button->click();
}

} // namespace

int main(int argc, char *argv[])
{
    QtCompat::prepareApplication();
    LogLimit::prepareProcess();
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output.png> [seconds] [--lang en|ru] [--replay FILE --replay-at TIME]\n",
                     argv[0]);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    const int seconds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 8;

    if (app.arguments().contains(QStringLiteral("--dark"))) {
        QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setPalette(darkPalette());
    }
    MainWindow::useLanguage(Language::pick(app.arguments()));
    MainWindow window;
    window.show();
    wait(500);

    // A recording paused at a moment, with its bar, instead of the simulator's live data.
    const int replay = app.arguments().indexOf(QStringLiteral("--replay"));
    const int at = app.arguments().indexOf(QStringLiteral("--replay-at"));
    if (replay > 0 && at > 0) {
        window.replayAt(app.arguments().value(replay + 1), app.arguments().value(at + 1));
        wait(seconds * 1000);
    } else {
        click(&window, "toolButton_connect");          // viewer_ext
        click(&window, "pushButton_connect_to_rs485"); // viewer
        click(&window, "checkBox_VisibleObj");
        // A few received-byte lines in the log, then quiet again.
        click(&window, "checkBox_LogRxByte");
        click(&window, "checkBox_LogRxByte_rs485");
        wait(60);
        click(&window, "checkBox_LogRxByte");
        click(&window, "checkBox_LogRxByte_rs485");

        wait(seconds * 1000);
    }
    const QPixmap shot = window.windowHandle()->screen()->grabWindow(window.winId());
    QImage picture = shot.toImage();
    if (app.arguments().contains(QStringLiteral("--indexed")))
        picture = picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    if (picture.isNull() || !picture.save(output)) {
        std::fprintf(stderr, "could not save %s\n", qPrintable(output));
        return 1;
    }
    std::printf("%s: %dx%d\n", qPrintable(output), shot.width(), shot.height());
    return 0;
}

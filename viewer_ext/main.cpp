// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>

#include "linkview/capturecontrols.h"
#include "log/loglimit.h"
#include "serial/qtcompat.h"
#include "viewer_ext/mainwindow.h"
#include "window/commandline.h"
#include "window/language.h"

namespace {

// The program's own options, made again once the language is chosen so that --help speaks it.
QList<QCommandLineOption> ownOptions()
{
    // The order matters: main() looks these up by position, 0 for the bytes and 1 for the objects.
    return {{QStringLiteral("show-bytes"), QCoreApplication::translate("main", "Отображать принятые байты с запуска.")},
            {QStringLiteral("show-objects"),
             QCoreApplication::translate("main", "Отображать объекты на графике с запуска.")}};
}

} // namespace

int main(int argc, char *argv[])
{
    QtCompat::prepareApplication();
    LogLimit::prepareProcess();
    const bool withoutDisplay = CommandLine::answerWithoutDisplay(argc, argv, ownOptions());
    QApplication app(argc, argv);
    // The language comes before the second ownOptions() call and the window, since both take their
    // translated texts when they are built.
    MainWindow::useLanguage(Language::pick(app.arguments()));
    CommandLine commandLine(QStringLiteral("Vandor ZidevuDuv"));
    const QList<QCommandLineOption> own = ownOptions();
    for (const QCommandLineOption &option : own)
        commandLine.addOption(option);
    // When parsing says not to go on, the program prints the answer and leaves with its exit code
    // before a window exists.
    if (!commandLine.parse(app.arguments(), withoutDisplay)) {
        commandLine.print();
        return commandLine.exitCode();
    }
    MainWindow window;
    window.useSettings();
    window.show();
    // Comes after useSettings(), which handles the same two check boxes; showAtStart() clicks only
    // a box that is still unticked, so a remembered tick is not undone.
    window.showAtStart(commandLine.isSet(own.at(0).names().first()), commandLine.isSet(own.at(1).names().first()));
    window.startLink(commandLine.port(), commandLine.connectAtStart());
    // A moment takes precedence over a plain replay. replayAt() takes no speed, so it is set
    // beforehand.
    if (!commandLine.replayMoment().isEmpty()) {
        window.capture()->setReplaySpeed(commandLine.replaySpeed());
        window.replayAt(commandLine.replayFile(), commandLine.replayMoment());
    } else if (!commandLine.replayFile().isEmpty()) {
        window.replay(commandLine.replayFile(), commandLine.replaySpeed());
    }
    return app.exec();
}

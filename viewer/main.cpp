// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>

#include "linkview/capturecontrols.h"
#include "log/loglimit.h"
#include "serial/qtcompat.h"
#include "viewer/mainwindow.h"
#include "window/commandline.h"
#include "window/language.h"

namespace {

// The program's own option, made again once the language is chosen so that --help speaks it.
QCommandLineOption showBytesOption()
{
    return {QStringLiteral("show-bytes"), QCoreApplication::translate("main", "Отображать принятые байты с запуска.")};
}

} // namespace

int main(int argc, char *argv[])
{
    QtCompat::prepareApplication();
    LogLimit::prepareProcess();
    // No QApplication or translator exists yet, so this copy of the option carries the
    // untranslated text.
    const bool withoutDisplay = CommandLine::answerWithoutDisplay(argc, argv, {showBytesOption()});
    QApplication app(argc, argv);
    // Texts are looked up at the moment translate() or tr() runs, so the language has to be
    // installed before the option, the parser and the window are made.
    MainWindow::useLanguage(Language::pick(app.arguments()));
    CommandLine commandLine(QStringLiteral("Vandor Viewer"));
    const QCommandLineOption showBytes = showBytesOption();
    commandLine.addOption(showBytes);
    if (!commandLine.parse(app.arguments(), withoutDisplay)) {
        commandLine.print();
        return commandLine.exitCode();
    }
    MainWindow window;
    window.useSettings();
    window.show();
    // This clicks the byte box only if it is unchecked, so it comes after the settings; the option
    // can turn the display on but not off.
    window.showAtStart(commandLine.isSet(showBytes.names().first()));
    window.startLink(commandLine.port(), commandLine.connectAtStart());
    // A moment takes precedence over a plain replay. replayAt() has no speed argument, so the
    // speed is set first.
    if (!commandLine.replayMoment().isEmpty()) {
        window.capture()->setReplaySpeed(commandLine.replaySpeed());
        window.replayAt(commandLine.replayFile(), commandLine.replayMoment());
    } else if (!commandLine.replayFile().isEmpty()) {
        window.replay(commandLine.replayFile(), commandLine.replaySpeed());
    }
    return app.exec();
}

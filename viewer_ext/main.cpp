#include <QApplication>

#include "commandline.h"
#include "language.h"
#include "loglimit.h"
#include "mainwindow.h"
#include "qtcompat.h"

int main(int argc, char *argv[])
{
    QtCompat::prepareApplication();
    LogLimit::prepareProcess();
    const bool withoutDisplay = CommandLine::answerWithoutDisplay(argc, argv);
    QApplication app(argc, argv);
    MainWindow::useLanguage(Language::pick(app.arguments()));
    CommandLine commandLine(QStringLiteral("Vandor ZidevuDuv"));
    const QCommandLineOption showBytes(QStringLiteral("show-bytes"),
                                       QCoreApplication::translate("main", "Отображать принятые байты с запуска."));
    const QCommandLineOption showObjects(
            QStringLiteral("show-objects"),
            QCoreApplication::translate("main", "Отображать объекты на графике с запуска."));
    commandLine.addOption(showBytes);
    commandLine.addOption(showObjects);
    if (!commandLine.parse(app.arguments(), withoutDisplay)) {
        commandLine.print();
        return commandLine.exitCode();
    }
    MainWindow window;
    window.useSettings();
    window.show();
    window.showAtStart(commandLine.isSet(showBytes.names().first()), commandLine.isSet(showObjects.names().first()));
    window.startLink(commandLine.port(), commandLine.connectAtStart());
    if (!commandLine.replayFile().isEmpty())
        window.replay(commandLine.replayFile(), commandLine.replaySpeed());
    return app.exec();
}

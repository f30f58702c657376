#include <QApplication>

#include "commandline.h"
#include "mainwindow.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    CommandLine commandLine(QStringLiteral("Vandor ZidevuDuv"));
    if (!commandLine.parse(app.arguments())) {
        commandLine.print();
        return commandLine.exitCode();
    }
    MainWindow window;
    window.show();
    window.startLink(commandLine.port(), commandLine.connectAtStart());
    return app.exec();
}

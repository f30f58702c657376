// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>

#include <csignal>
#include <cstdio>

#include "tools/devsim/devicestreamer.h"
#include "tools/devsim/simoptions.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vandor-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VIEWERS_VERSION));

    SimOptions options;
    QString error;
    QString help;
    if (!SimOptions::parse(app.arguments(), &options, &error, &help)) {
        std::fprintf(stderr, "vandor-sim: %s\nTry --help.\n", qPrintable(error));
        return 2;
    }
    if (!help.isEmpty()) {
        std::fputs(qPrintable(help), stdout);
        return 0;
    }

#ifdef SIGPIPE
    // A reader of standard output that goes away ends the stream through a failed write, with
    // the summary, instead of killing the process. Windows has no such signal.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    DeviceStreamer streamer(options);
    if (!streamer.open(&error)) {
        std::fprintf(stderr, "vandor-sim: %s\n", qPrintable(error));
        return 3;
    }
    QObject::connect(&streamer, &DeviceStreamer::finished, &app, &QCoreApplication::exit, Qt::QueuedConnection);
    streamer.start();
    const int rc = app.exec();
    std::fprintf(stderr, "vandor-sim: %s\n", qPrintable(streamer.summary()));
    return rc;
}

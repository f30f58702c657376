// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>
#include <QTranslator>

#include <cstdio>

#include "tools/decode/decodeoptions.h"
#include "tools/decode/decoderun.h"

int main(int argc, char *argv[])
{
    // Qt's own event loop wakes for less than GLib's, which counts at a hundred hand-overs a second.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vandor-decode"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VIEWERS_VERSION));
    // The port's and the recorder's messages are shared with the windows, whose own language is
    // Russian; this program speaks English.
    Q_INIT_RESOURCE(decode_i18n);
    QTranslator english;
    if (english.load(QStringLiteral(":/i18n/shared_en.qm")))
        QCoreApplication::installTranslator(&english);

    DecodeOptions options;
    QString error, text;
    if (!DecodeOptions::parse(app.arguments(), &options, &error, &text) || !options.checkFiles(&error)) {
        if (!text.isEmpty()) {
            std::fputs(qPrintable(text), stdout);
            return 0;
        }
        std::fprintf(stderr, "vandor-decode: %s\n(vandor-decode --help lists the options)\n", qPrintable(error));
        return 2;
    }
    DecodeRun::installInterruptHandlers();
    DecodeRun run(options);
    if (options.port.isEmpty())
        return run.decodeInput();
    if (!run.startPort())
        return 1;
    QObject::connect(&run, &DecodeRun::finished, &app, &QCoreApplication::exit, Qt::QueuedConnection);
    return app.exec();
}

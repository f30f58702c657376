#include "decodeoptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>

bool DecodeOptions::parse(const QStringList &arguments, DecodeOptions *o, QString *error, QString *text)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
            "Decodes what a Vandor device sends, as viewer_ext or viewer would, into CSV on standard output:\n"
            "one row per tracker frame (viewer_ext) or per height record (viewer). Reads a recording made by\n"
            "the programs (.vcap), a raw byte file, standard input or a serial port; with a port it can also\n"
            "record what it reads, to be replayed in the window later. The counts go to standard error at\n"
            "the end and on Ctrl+C."));
    parser.addPositionalArgument(
            QStringLiteral("input"),
            QStringLiteral("A recording (.vcap) or a raw byte file; \"-\" or nothing for standard input."),
            QStringLiteral("[input]"));
    parser.addOption({{"d", "device"},
                      "The device: viewer_ext (tracker frames, the default) or viewer (height records).",
                      "name"});
    parser.addOption({{"p", "port"}, "Read this serial port with the device's line settings until Ctrl+C.", "name"});
    parser.addOption({"record", "With --port: also write what the port brings into this recording (.vcap).", "file"});
    parser.addOption({"failures", "viewer_ext: also write a row for each rejected candidate frame."});
    parser.addOption({{"o", "output"}, "Write the CSV into this file instead of standard output.", "file"});
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();

    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return false;
    }
    // A program without a window has no Qt options of its own to add to --help-all.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        *text = parser.helpText();
        return false;
    }
    if (parser.isSet(version)) {
        *text = QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion()
                + QLatin1Char('\n');
        return false;
    }

    const QString device = parser.value(QStringLiteral("device"));
    if (device.isEmpty() || device == QLatin1String("viewer_ext")) {
        o->device = Tracker;
    } else if (device == QLatin1String("viewer")) {
        o->device = Height;
    } else {
        *error = QStringLiteral("--device takes viewer_ext or viewer, not \"%1\"").arg(device);
        return false;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) {
        *error = QStringLiteral("one input at most, not %1").arg(positional.size());
        return false;
    }
    o->input = positional.value(0);
    o->port = parser.value(QStringLiteral("port"));
    o->record = parser.value(QStringLiteral("record"));
    o->output = parser.value(QStringLiteral("output"));
    o->failures = parser.isSet(QStringLiteral("failures"));
    if (parser.isSet(QStringLiteral("port")) && o->port.isEmpty()) {
        *error = QStringLiteral("--port needs a name");
        return false;
    }
    if (!o->port.isEmpty() && !o->input.isEmpty()) {
        *error = QStringLiteral("read a port or an input, not both");
        return false;
    }
    if (!o->record.isEmpty() && o->port.isEmpty()) {
        *error = QStringLiteral("--record goes with --port");
        return false;
    }
    if (o->failures && o->device == Height) {
        *error = QStringLiteral("--failures is for viewer_ext: height records have no candidates to reject");
        return false;
    }
    if (o->input.isEmpty() && o->port.isEmpty())
        o->input = QStringLiteral("-");
    return true;
}

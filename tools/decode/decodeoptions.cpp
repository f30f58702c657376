// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/decode/decodeoptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "capture/capturetime.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Turns a command line into a DecodeOptions, refuses combinations that make no sense, and checks
// that the files named do not collide. parse() copies most values before it tests them, so *o may
// be half filled when it returns false. checkFiles() works on what parse() left and asks the file
// system: it compares device and inode numbers, which see through links and other spellings of a
// path. An unknown Identity equals nothing, not even another unknown one, so two pipes or two
// files still to be created never count as the same.
struct Identity
{
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity &o) const { return known && o.known && device == o.device && inode == o.inode; }
};

// Regular files only: a terminal is standard input and output at once, and rightly so.
Identity identity(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return {true, st.st_dev, st.st_ino};
}

// stat() follows symbolic links, so a link and its target give the same identity. An empty name
// (the input of a port run, say) and a file that does not exist yet both come back unknown and
// match nothing.
Identity identity(const QString &fileName)
{
    struct stat st;
    if (fileName.isEmpty() || ::stat(QFile::encodeName(fileName).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return {true, st.st_dev, st.st_ino};
}

} // namespace

bool DecodeOptions::parse(const QStringList &arguments, DecodeOptions *o, QString *error, QString *text)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
            "Decodes what a Vandor device sends, as viewer_ext or viewer would, into CSV on standard output:\n"
            "one row per tracker frame (viewer_ext) or per height record (viewer). Reads a recording made by\n"
            "the programs (.vcap), a raw byte file, standard input or a serial port; with a port it can also\n"
            "record what it reads, to be replayed in the window later. The counts go to standard error at\n"
            "the end and on Ctrl+C.\n"
            "\n"
            "A recording is known by its first bytes, also on standard input; one whose first bytes are\n"
            "damaged, or that has another version or an impossible start time, is refused (exit status 1)\n"
            "unless --raw asks for its bytes as they are. From a pipe or a port each row is written as it\n"
            "is decoded. A file named with --output gets its name only when the run ends with every row\n"
            "written. A port is a serial device, tcp://HOST:PORT or rfc2217://HOST:PORT.\n"
            "\n"
            "Exit status: 0 done (also after Ctrl+C on a port), 1 the input or the output failed,\n"
            "2 a wrong command line, 130 interrupted while reading a file or standard input."));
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
    parser.addOption({"from",
                      "Write the rows of a recording from this moment on: seconds from its start, or a date and "
                      "time in ISO 8601 as time_iso (all of it is decoded, so the rows are those of the whole file).",
                      "time"});
    parser.addOption({"to", "Write the rows of a recording up to this moment (as --from).", "time"});
    parser.addOption({"raw", "Read the input as raw bytes, also where it looks like a (damaged) recording."});
    parser.addOption({{"o", "output"}, "Write the CSV into this file instead of standard output.", "file"});
    // Not addHelpOption(): its --help-all promises Qt options that a program without a window lacks.
    const QCommandLineOption help({"h", "help"}, "Displays help on commandline options.");
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();

    // parse() rather than process(): process() would print and exit by itself, while here the
    // caller gets the message or the text and picks the exit status.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return false;
    }
    // Help and version come before the checks below, so --help answers even next to a bad value
    // such as --device foo; an unknown option has already failed above.
    if (parser.isSet(help)) {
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
    // Empty when no input was named. It must stay so until the port check below, which takes a
    // non-empty input as one the user gave; the "-" is filled in last.
    o->input = positional.value(0);
    o->port = parser.value(QStringLiteral("port"));
    o->record = parser.value(QStringLiteral("record"));
    o->output = parser.value(QStringLiteral("output"));
    o->failures = parser.isSet(QStringLiteral("failures"));
    o->raw = parser.isSet(QStringLiteral("raw"));
    o->from = parser.value(QStringLiteral("from"));
    o->to = parser.value(QStringLiteral("to"));
    // A trial only: the start of the recording is not known yet, so 0 stands in for it and the
    // result is thrown away. The text is kept in from and to, and DecodeRun::recordPiece() parses
    // it again against the real start.
    for (const QString &name : {QStringLiteral("from"), QStringLiteral("to")}) {
        qint64 micros = 0;
        if (parser.isSet(name) && !CaptureTime::parse(parser.value(name), 0, &micros)) {
            *error = QStringLiteral("--%1 takes seconds from the start or an ISO 8601 date and time, not \"%2\"")
                             .arg(name, parser.value(name));
            return false;
        }
        if (parser.isSet(name) && !parser.value(QStringLiteral("port")).isEmpty()) {
            *error = QStringLiteral("--%1 is for a recording: a port's rows are written as they come").arg(name);
            return false;
        }
    }
    // An empty name must not fall back to standard output or to no recording.
    if (parser.isSet(QStringLiteral("output")) && o->output.isEmpty()) {
        *error = QStringLiteral("--output needs a file name (without it the CSV goes to standard output)");
        return false;
    }
    if (parser.isSet(QStringLiteral("record")) && o->record.isEmpty()) {
        *error = QStringLiteral("--record needs a file name");
        return false;
    }
    // Without this, --port with an empty name would pass the checks below as no port at all, and
    // the run would read standard input.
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
    if (o->raw && !o->port.isEmpty()) {
        *error = QStringLiteral("--raw is for an input: a port brings raw bytes anyway");
        return false;
    }
    // From here on exactly one of input and port is non-empty, which main() relies on to choose
    // between decodeInput() and startPort().
    if (o->input.isEmpty() && o->port.isEmpty())
        o->input = QStringLiteral("-");
    return true;
}

// Has to run before the output or the recording is opened, as it asks about the files as they are
// now. With a port the input is empty, so its identity is unknown and the first two checks cannot
// fire.
bool DecodeOptions::checkFiles(QString *error) const
{
    const bool fromStdin = input == QLatin1String("-");
    const Identity in = fromStdin ? identity(STDIN_FILENO) : identity(input);
    const QString inName = fromStdin ? QStringLiteral("standard input") : input;
    if (!output.isEmpty() && identity(output) == in) {
        *error = QStringLiteral("the output %1 is the input %2: it would be overwritten while it is read")
                         .arg(output, inName);
        return false;
    }
    // An example is vandor-decode a.bin >> a.bin: the shell opened the file and no option names
    // it, so only the descriptor can tell.
    if (output.isEmpty() && identity(STDOUT_FILENO) == in) {
        *error = QStringLiteral("standard output is the input %1: it would grow while it is read").arg(inName);
        return false;
    }
    if (!record.isEmpty()) {
        const QString recordPath = QFileInfo(record).absoluteFilePath();
        // Identities cannot match while neither file exists, so the names are compared too: in
        // /tmp, a.csv and /tmp/a.csv both become /tmp/a.csv.
        const bool sameName = !output.isEmpty() && QFileInfo(output).absoluteFilePath() == recordPath;
        const Identity recorded = identity(record);
        // For files that exist the identity also finds a hard or symbolic link to the recording.
        // With no --output it is the redirected standard output that is compared.
        if (sameName || (!output.isEmpty() && identity(output) == recorded)
            || (output.isEmpty() && identity(STDOUT_FILENO) == recorded)) {
            *error = QStringLiteral("--record and --output name the same file %1: give each its own").arg(record);
            return false;
        }
    }
    return true;
}

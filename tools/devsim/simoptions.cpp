// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/devsim/simoptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>

// Gives 115200 / 11 = about 10472.7 bytes/s for Tracker and 115200 / 10 = 11520 for Height. It
// reads only device, so device has to be settled before this is called; parse() relies on it both
// for the rate limit and for the default byte rate.
double SimOptions::lineByteRate() const
{
    return device == DeviceModel::Tracker ? 115200.0 / 11.0 : 115200.0 / 10.0;
}

namespace {

// Reads one option that holds a fraction. An absent option counts as success and leaves *value as
// it was, so the default from SimOptions stays. Both ends are allowed: 0 and 1 pass, 1.5 and "abc"
// are refused. *value is written before the check, so after a false return it must not be used.
bool share(const QCommandLineParser &parser, const QString &name, double *value, QString *error)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    *value = parser.value(name).toDouble(&ok);
    if (!ok || *value < 0 || *value > 1) {
        *error = QStringLiteral("--%1 takes a share between 0 and 1, not \"%2\"").arg(name, parser.value(name));
        return false;
    }
    return true;
}

} // namespace

// Registers the options, parses, answers help and version, then checks the values group by group
// and stops at the first error. The order matters: device comes first because rates and byte sizes
// depend on it, and objects comes before rate. Options not given mostly keep what *o already
// holds, so pass a fresh SimOptions. Fields are filled along the way, so after a false return *o
// may be half filled. The arguments must include the program name, because the parser skips the
// first entry.
bool SimOptions::parse(const QStringList &arguments, SimOptions *o, QString *error, QString *helpText)
{
    QCommandLineParser parser;
    // The limits quoted here follow from lineByteRate(): 10472.7 / 14 is about 748 frames/s and
    // 11520 / 6 is 1920 records/s. Change the text together with the frame sizes or the line
    // settings.
    parser.setApplicationDescription(QStringLiteral(
            "Plays the measuring device of viewer_ext or viewer on a serial line or standard output.\n"
            "\n"
            "viewer_ext device: every measurement is a header frame, one frame per tracked object and a\n"
            "result frame (the nearest object); 14-byte frames, 115200 baud 8N2, at most 748 frames/s.\n"
            "viewer device: 6-byte height records of a repeating flight (climb to about 40 m, cruise,\n"
            "descent); 115200 baud 8N1, at most 1920 records/s.\n"
            "\n"
            "Example, with a virtual line:\n"
            "  socat pty,raw,echo=0,link=/tmp/dev pty,raw,echo=0,link=/tmp/app &\n"
            "  vandor-sim --device viewer_ext --port /tmp/dev --rate 50 &\n"
            "  VIEWER_EXTRA_PORTS=/tmp/app viewer_ext\n"
            "\n"
            "Example, as a serial server on the network (no ser2net needed):\n"
            "  vandor-sim --device viewer_ext --listen 4001 --rate 50 &\n"
            "  viewer_ext --port tcp://127.0.0.1:4001 --connect\n"
            "\n"
            "Example, straight into the headless decoder:\n"
            "  vandor-sim --stdout --rate 20 | vandor-decode"));
    // Each name registered from here on is spelled again where its value is read below. Nothing
    // ties the two at compile time: a name that was not registered only gives a runtime warning
    // and reads as not set.
    parser.addOption({{"d", "device"},
                      "Device to play: viewer_ext (tracker frames) or viewer (height records). Default viewer_ext.",
                      "name"});
    parser.addOption({{"p", "port"}, "Serial port or pseudo-terminal to write to.", "path"});
    parser.addOption({"stdout", "Write the byte stream to standard output instead of a port."});
    parser.addOption({"listen",
                      "Serve the byte stream on a TCP port instead of a serial port, as a serial server "
                      "(ser2net) does: every client connected gets the same bytes. The stream starts when "
                      "the first client connects and goes on without clients. All interfaces unless a host "
                      "is given (127.0.0.1:4001).",
                      "[host:]port"});
    // The defaults named in this text are set further down, where rate is first assigned; keep
    // both in step.
    parser.addOption({{"r", "rate"},
                      "Messages per second: measurements for viewer_ext, height records for viewer; "
                      "\"max\" for the full line rate. Default 20 (viewer_ext) or 50 (viewer).",
                      "n|max"});
    parser.addOption({{"o", "objects"}, "Tracked objects per measurement, 0 to 255. Default 3.", "n"});
    parser.addOption({"bad-crc", "Share (0..1) of tracker frames sent with a wrong checksum.", "share"});
    parser.addOption({"bad-end", "Share (0..1) of tracker frames sent with a wrong end sequence.", "share"});
    parser.addOption(
            {"stray", "Share (0..1) of gaps between frames that get 1 to 3 stray bytes of any value.", "share"});
    parser.addOption({"fake-frames",
                      "Share (0..1) of gaps between frames that get bytes looking like a frame: a sync pair (viewer: "
                      "a lead byte) and a cut-off or damaged frame.",
                      "share"});
    parser.addOption({"lose-byte", "Share (0..1) of frames or records that lose one byte on the way.", "share"});
    parser.addOption({"random-chunks", "Write in chunks of random size (1 to 32 bytes) instead of whole ticks."});
    parser.addOption({"even-bytes",
                      "Write evenly in pieces of n bytes (1 to 64) at the line's byte rate, as a real serial "
                      "port delivers the stream, instead of whole ticks every 5 ms. With --duration the "
                      "queued bytes are still written after the time is up.",
                      "n"});
    parser.addOption({"replay",
                      "Write the bytes of a captured file instead of generated data: a capture file recorded by "
                      "viewer_ext or viewer (at its recorded timing) or a raw byte file.",
                      "file"});
    parser.addOption({"byte-rate",
                      "Replay speed of a raw file in bytes per second. Default: the line's rate for --device.", "n"});
    parser.addOption({"loop", "Start the replay again at the end of the file."});
    parser.addOption({{"n", "count"}, "Stop after this many messages (or replayed bytes).", "n"});
    parser.addOption({{"t", "duration"}, "Stop after this many seconds.", "seconds"});
    parser.addOption({"seed", "Seed of the random choices, for repeatable runs. Default 1.", "n"});
    // Not addHelpOption(): its --help-all promises Qt options that a program without a window lacks.
    const QCommandLineOption help({"h", "help"}, "Displays help on commandline options.");
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();

    // parse() rather than process(), which would print the error and end the program itself. This
    // way the caller receives the message and decides.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return false;
    }
    // Answered before any value is checked, so --help works without --port or beside a bad value.
    // It returns true with *o untouched, so the caller has to look at *helpText before using the
    // options.
    if (parser.isSet(help)) {
        *helpText = parser.helpText();
        return true;
    }
    if (parser.isSet(version)) {
        *helpText = QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion()
                + QLatin1Char('\n');
        return true;
    }
    // Every setting is a named option, so a bare word such as the 50 in "--stdout 50" is refused
    // instead of being silently ignored.
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first());
        return false;
    }

    const QString device = parser.value(QStringLiteral("device"));
    // An absent --device reads as an empty string, which makes Tracker the default.
    if (device.isEmpty() || device == QLatin1String("viewer_ext")) {
        o->device = DeviceModel::Tracker;
    } else if (device == QLatin1String("viewer")) {
        o->device = DeviceModel::Height;
    } else {
        *error = QStringLiteral("--device is viewer_ext or viewer, not \"%1\"").arg(device);
        return false;
    }

    o->port = parser.value(QStringLiteral("port"));
    o->toStdout = parser.isSet(QStringLiteral("stdout"));
    const bool listen = parser.isSet(QStringLiteral("listen"));
    // Counts the chosen outputs: none gives 0, --port together with --stdout gives 2, and both are
    // refused. An empty --port value counts as not given.
    if (int(!o->port.isEmpty()) + int(o->toStdout) + int(listen) != 1) {
        *error = QStringLiteral("give exactly one of --port <path>, --stdout and --listen <port>");
        return false;
    }
    if (listen) {
        const QString value = parser.value(QStringLiteral("listen"));
        const int colon = value.lastIndexOf(QLatin1Char(':'));
        o->listenHost = colon >= 0 ? value.left(colon) : QString();
        bool portOk = false;
        const uint number = value.mid(colon + 1).toUInt(&portOk);
        // The last condition refuses ":4001": a colon promises a host, while leaving out both
        // means all interfaces. The upper bound also keeps the cast to quint16 below from cutting
        // the number.
        if (!portOk || number < 1 || number > 65535 || (colon >= 0 && o->listenHost.isEmpty())) {
            *error = QStringLiteral("--listen takes a TCP port from 1 to 65535, with a host before it if "
                                    "wanted, not \"%1\"")
                             .arg(value);
            return false;
        }
        o->listenPort = quint16(number);
    }

    // Shared by the numeric checks below. Each conversion sets it anew just before it is tested,
    // so no result carries over to the next option.
    bool ok = true;
    if (parser.isSet(QStringLiteral("objects"))) {
        o->objects = parser.value(QStringLiteral("objects")).toInt(&ok);
        if (!ok || o->objects < 0 || o->objects > 255) {
            *error = QStringLiteral("--objects takes a number from 0 to 255");
            return false;
        }
    }

    // The default depends on the device, so it is assigned here and replaces whatever the field
    // held.
    o->rate = o->device == DeviceModel::Tracker ? 20 : 50;
    if (parser.isSet(QStringLiteral("rate"))) {
        const QString rate = parser.value(QStringLiteral("rate"));
        if (rate == QLatin1String("max")) {
            o->maxRate = true;
        } else {
            o->rate = rate.toDouble(&ok);
            if (!ok || o->rate <= 0) {
                *error = QStringLiteral("--rate takes a positive number or \"max\", not \"%1\"").arg(rate);
                return false;
            }
        }
    }
    // A measurement is a header frame, one frame per object and a result frame, hence objects + 2.
    // With 3 objects that is 14 * 5 = 70 bytes, so the line carries about 149.6 measurements/s.
    const double bytesPerMessage = o->device == DeviceModel::Tracker ? 14.0 * (o->objects + 2) : 6.0;
    const double lineRate = o->lineByteRate() / bytesPerMessage;
    // A rate above the line's capacity is lowered without a message, and this can hit the default
    // too: with 255 objects a measurement takes 3598 bytes, so 20 per second becomes about 2.9.
    // "max" ends up with the same value.
    if (o->maxRate || o->rate > lineRate)
        o->rate = lineRate;

    // The chain stops at the first bad share, so *error keeps the message for that option.
    if (!share(parser, QStringLiteral("bad-crc"), &o->badCrc, error)
        || !share(parser, QStringLiteral("bad-end"), &o->badEnd, error)
        || !share(parser, QStringLiteral("stray"), &o->stray, error)
        || !share(parser, QStringLiteral("fake-frames"), &o->fakeFrames, error)
        || !share(parser, QStringLiteral("lose-byte"), &o->loseByte, error))
        return false;
    // Tests the values, not whether the options were given, so an explicit --bad-crc 0 is accepted
    // for the height device.
    if (o->device == DeviceModel::Height && (o->badCrc > 0 || o->badEnd > 0)) {
        *error = QStringLiteral(
                "height records have no checksum or end sequence: --bad-crc and --bad-end are for viewer_ext");
        return false;
    }
    // Read before --even-bytes, whose check below needs it to refuse the combination.
    o->randomChunks = parser.isSet(QStringLiteral("random-chunks"));
    if (parser.isSet(QStringLiteral("even-bytes"))) {
        // The lower bound of 1 matters because 0 in this field means that even writing is off.
        o->evenBytes = parser.value(QStringLiteral("even-bytes")).toInt(&ok);
        if (!ok || o->evenBytes < 1 || o->evenBytes > 64) {
            *error = QStringLiteral("--even-bytes takes a number from 1 to 64");
            return false;
        }
        if (o->randomChunks) {
            *error = QStringLiteral("--even-bytes and --random-chunks are two ways of cutting the stream: give one");
            return false;
        }
    }

    o->replay = parser.value(QStringLiteral("replay"));
    o->loop = parser.isSet(QStringLiteral("loop"));
    // Filled in even without --byte-rate, so after a successful parse this holds a real rate.
    // byteRateSet tells an explicit choice from this default.
    o->byteRate = o->lineByteRate();
    o->byteRateSet = parser.isSet(QStringLiteral("byte-rate"));
    if (o->byteRateSet) {
        o->byteRate = parser.value(QStringLiteral("byte-rate")).toDouble(&ok);
        if (!ok || o->byteRate <= 0) {
            *error = QStringLiteral("--byte-rate takes a positive number");
            return false;
        }
    }
    // Both options act only on a replayed file. An empty --replay value counts as no replay, so
    // they are refused then as well.
    if (o->replay.isEmpty() && (o->loop || parser.isSet(QStringLiteral("byte-rate")))) {
        *error = QStringLiteral("--loop and --byte-rate go with --replay");
        return false;
    }

    // When absent, the field keeps its -1, which no accepted value can equal, so "no limit given"
    // stays distinct from 0. The duration below works the same way.
    if (parser.isSet(QStringLiteral("count"))) {
        o->count = parser.value(QStringLiteral("count")).toLongLong(&ok);
        if (!ok || o->count < 0) {
            *error = QStringLiteral("--count takes a number of 0 or more");
            return false;
        }
    }
    if (parser.isSet(QStringLiteral("duration"))) {
        o->duration = parser.value(QStringLiteral("duration")).toDouble(&ok);
        if (!ok || o->duration < 0) {
            *error = QStringLiteral("--duration takes a number of seconds");
            return false;
        }
    }
    if (parser.isSet(QStringLiteral("seed"))) {
        // toUInt() refuses negative numbers, fractions and anything above 4294967295, so ok is the
        // only check needed.
        o->seed = parser.value(QStringLiteral("seed")).toUInt(&ok);
        if (!ok) {
            *error = QStringLiteral("--seed takes a whole number");
            return false;
        }
    }
    return true;
}

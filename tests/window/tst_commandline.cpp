// SPDX-License-Identifier: GPL-3.0-or-later
// The programs' command line: own options, help, version, errors, and Qt's options beside them.
#include <QProcess>
#include <QtTest>

#include "serial/qtcompat.h"
#include "window/commandline.h"

// Tests CommandLine at two levels: objects of the class parse lists of arguments in this process,
// and the built viewer_ext and viewer run as child processes, judged by exit code, standard output
// and standard error. A command line has three outcomes: the program goes on, it answers with text
// and code 0, or it refuses with a message and code 2. The same outcomes are then checked without
// a display, where answerWithoutDisplay has to tell from the raw arguments whether the program
// will do no more than print text. Functions ending in _data fill the rows with which QtTest runs
// the test of the same name.
class tst_CommandLine : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void anotherOptionFitsIn();
    void replayOptions_data();
    void replayOptions();
    void programs_data();
    void programs();
    void programLanguage_data();
    void programLanguage();
    void refusedCommandLines_data();
    void refusedCommandLines();
    void answersWithoutDisplay_data();
    void answersWithoutDisplay();
    void refusedWithoutDisplay_data();
    void refusedWithoutDisplay();
    void textOnlyScan_data();
    void textOnlyScan();
    void misjudgedHelpIsRefused();
};

namespace {

// Copies this process's environment and takes out what could lead Qt to a screen. QT_QPA_PLATFORM
// has to go as well: a test run started with it set to offscreen would hand it on to the child,
// which would then never meet the missing display.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    return env;
}

// Each program by its name, with the path of its binary.
const QList<QPair<QString, QString>> programBinaries{{"viewer_ext", VIEWER_EXT_PATH}, {"viewer", VIEWER_PATH}};

} // namespace

void tst_CommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("connectNow");
    // A piece of text that the output must contain, not the whole of it. An empty one matches
    // anything, so the rows that go on are checked for empty output separately.
    QTest::addColumn<QString>("output");
    QTest::addRow("nothing") << QStringList{"prog"} << true << 0 << "" << false << "";
    QTest::addRow("port") << QStringList{"prog", "--port", "/dev/ttyUSB0"} << true << 0 << "/dev/ttyUSB0" << false
                          << "";
    QTest::addRow("port=") << QStringList{"prog", "--port=/dev/serial/by-id/usb-FTDI_1-if00-port0"} << true << 0
                           << "/dev/serial/by-id/usb-FTDI_1-if00-port0" << false << "";
    QTest::addRow("port and connect") << QStringList{"prog", "--connect", "--port", "COM3"} << true << 0 << "COM3"
                                      << true << "";
    QTest::addRow("connect alone") << QStringList{"prog", "--connect"} << true << 0 << "" << true << "";
    QTest::addRow("help") << QStringList{"prog", "--help"} << false << 0 << "" << false << "--port <";
    QTest::addRow("version") << QStringList{"prog", "--version"} << false << 0 << "" << false << "1.0";
    // A refusal has to name what it refuses, so that the user can find it in a long command line.
    QTest::addRow("unknown option") << QStringList{"prog", "--bogus"} << false << 2 << "" << false << "bogus";
    QTest::addRow("port without name") << QStringList{"prog", "--port"} << false << 2 << "" << false << "port";
}

void tst_CommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, goesOn);
    QFETCH(int, exitCode);
    QFETCH(QString, port);
    QFETCH(bool, connectNow);
    QFETCH(QString, output);

    CommandLine line(QStringLiteral("test"));
    QCOMPARE(line.parse(arguments), goesOn);
    QCOMPARE(line.exitCode(), exitCode);
    QVERIFY2(line.output().contains(output), qPrintable(line.output()));
    // The port and the connect flag are compared just for command lines that go on; in the other
    // rows these columns are fillers.
    if (goesOn) {
        QVERIFY(line.output().isEmpty());
        QCOMPARE(line.port(), port);
        QCOMPARE(line.connectAtStart(), connectNow);
    }
}

void tst_CommandLine::anotherOptionFitsIn()
{
    CommandLine line(QStringLiteral("test"));
    line.addOption({QStringLiteral("export"), QStringLiteral("Export to a file."), QStringLiteral("file")});
    QVERIFY(line.parse({"prog", "--export", "/tmp/a.csv", "--port", "p"}));
    QVERIFY(line.isSet(QStringLiteral("export")));
    QCOMPARE(line.value(QStringLiteral("export")), QStringLiteral("/tmp/a.csv"));
    QCOMPARE(line.port(), QStringLiteral("p"));

    // Uses a second object because options are added before parse(), and the first one has already
    // parsed. The added option must show in the help without further work.
    CommandLine help(QStringLiteral("test"));
    help.addOption({QStringLiteral("export"), QStringLiteral("Export to a file."), QStringLiteral("file")});
    QVERIFY(!help.parse({"prog", "--help"}));
    QVERIFY(help.output().contains(QStringLiteral("--export <file>")));
}

void tst_CommandLine::replayOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode"); // -1: goes on
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("speed");
    QTest::addRow("none") << QStringList{} << -1 << "" << 1.0;
    QTest::addRow("file at recorded speed") << QStringList{"--replay", "/tmp/a.vcap"} << -1 << "/tmp/a.vcap" << 1.0;
    QTest::addRow("all at once") << QStringList{"--replay=b.vcap", "--replay-speed", "0"} << -1 << "b.vcap" << 0.0;
    QTest::addRow("a multiple") << QStringList{"--replay", "c", "--replay-speed=2.5"} << -1 << "c" << 2.5;
    // In refused rows file and speed are fillers, as the test returns before it compares them.
    QTest::addRow("negative speed") << QStringList{"--replay", "c", "--replay-speed", "-1"} << 2 << "" << 0.0;
    QTest::addRow("speed not a number") << QStringList{"--replay-speed", "fast"} << 2 << "" << 0.0;
    QTest::addRow("speed nan") << QStringList{"--replay-speed", "nan"} << 2 << "" << 0.0;
    QTest::addRow("file missing") << QStringList{"--replay"} << 2 << "" << 0.0;
    // The moment may be given in seconds, as a full date and time, or as a time of day. The speed
    // stays at its default of 1.0 in these rows, so a moment doesn't change it.
    QTest::addRow("paused at seconds") << QStringList{"--replay", "d", "--replay-at", "2520.5"} << -1 << "d" << 1.0;
    QTest::addRow("paused at a date and time")
            << QStringList{"--replay", "d", "--replay-at", "2026-12-13T22:51:07.412+01:00"} << -1 << "d" << 1.0;
    QTest::addRow("paused at a time of day") << QStringList{"--replay", "d", "--replay-at=22:51:07"} << -1 << "d" << 1.0;
    QTest::addRow("moment not a time") << QStringList{"--replay", "d", "--replay-at", "noon"} << 2 << "" << 0.0;
    // A moment means something just within a recording, so it is refused without --replay even
    // though 10 is a valid number of seconds.
    QTest::addRow("moment without a recording") << QStringList{"--replay-at", "10"} << 2 << "" << 0.0;
}

void tst_CommandLine::replayOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, file);
    QFETCH(double, speed);
    CommandLine line(QStringLiteral("test"));
    const bool goesOn = line.parse(QStringList{"prog"} + arguments);
    // The -1 of the data rows stands for going on, so a negative code must match a parse() that
    // returns true.
    QCOMPARE(goesOn, exitCode < 0);
    if (!goesOn) {
        QCOMPARE(line.exitCode(), exitCode);
        // The message may name the option or the Russian word for speed, as the texts can be in
        // Russian.
        QVERIFY2(line.output().contains(QStringLiteral("replay")) || line.output().contains(QStringLiteral("скорость")),
                 qPrintable(line.output()));
        return;
    }
    QCOMPARE(line.replayFile(), file);
    QCOMPARE(line.replaySpeed(), speed);
    const int at = arguments.indexOf(QStringLiteral("--replay-at"));
    // The expected moment is taken from the arguments in either spelling. As a separate argument
    // it is the one after --replay-at; otherwise the 12 characters of "--replay-at=" are cut off,
    // so "--replay-at=22:51:07" leaves "22:51:07". Without the option the filter finds nothing and
    // an empty moment is expected.
    QCOMPARE(line.replayMoment(), at >= 0 ? arguments.at(at + 1) : arguments.filter(QStringLiteral("--replay-at=")).value(0).mid(12));
}

void tst_CommandLine::programs_data()
{
    QTest::addColumn<QString>("program");
    QTest::addRow("viewer_ext") << QStringLiteral(VIEWER_EXT_PATH);
    QTest::addRow("viewer") << QStringLiteral(VIEWER_PATH);
}

// The real programs: Qt's own -platform option still works beside ours, and --help, --version
// and a wrong option end the program with the right code before any window shows.
void tst_CommandLine::programs()
{
    QFETCH(QString, program);
    // An empty text in inStdout or inStderr is contained in any output, so it checks nothing; the
    // cases fill in the stream where the answer belongs.
    struct Case
    {
        QStringList arguments;
        int exitCode;
        QString inStdout;
        QString inStderr;
    };
    // The Qt option stands before our options in some cases and after them in another, so neither
    // order may confuse the parser. In the last case "-2" must be read as the value of
    // --replay-speed and refused for being negative, not taken for an option of its own.
    const QList<Case> cases{
            {{"-platform", "offscreen", "--version"}, 0, "1.0", ""},
            {{"--help", "-platform", "offscreen"}, 0, "--connect", ""},
            {{"-platform", "offscreen", "--no-such-option"}, 2, "", "no-such-option"},
            {{"-platform", "offscreen", "--replay", "x.vcap", "--replay-speed", "-2"}, 2, "", "-2"},
    };
    for (const Case &c : cases) {
        QProcess process;
        process.start(program, c.arguments);
        // Also false when the program could not be started. A program that opened its window
        // instead of ending would run into this limit of 20 seconds.
        QVERIFY(process.waitForFinished(20000));
        // Comes before the exit code, which means something just after a normal exit.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), c.exitCode);
        const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        QVERIFY2(out.contains(c.inStdout), qPrintable(out));
        QVERIFY2(err.contains(c.inStderr), qPrintable(err));
    }
}

void tst_CommandLine::programLanguage_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("arguments");
    // True when the help is expected in English, false when in Russian.
    QTest::addColumn<bool>("english");
    for (const auto &p : programBinaries) {
        const QByteArray name = p.first.toLatin1();
        // Without a language in the locale the programs speak Russian, and an English locale
        // switches them. The two rows with --lang set it against the locale, once in each
        // direction, to show that the option wins; they also use both spellings, "--lang en" and
        // "--lang=ru".
        QTest::addRow("%s: C locale is Russian", name.constData()) << p.second << "C.UTF-8" << QStringList{} << false;
        QTest::addRow("%s: English system", name.constData()) << p.second << "en_US.UTF-8" << QStringList{} << true;
        QTest::addRow("%s: --lang en", name.constData())
                << p.second << "C.UTF-8" << QStringList{"--lang", "en"} << true;
        QTest::addRow("%s: --lang ru on an English system", name.constData())
                << p.second << "en_US.UTF-8" << QStringList{"--lang=ru"} << false;
    }
}

// The real programs pick the language before anything is shown: their own help texts and Qt's
// follow it.
void tst_CommandLine::programLanguage()
{
    QFETCH(QString, program);
    QFETCH(QString, locale);
    QFETCH(QStringList, arguments);
    QFETCH(bool, english);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL outranks LANG and LC_MESSAGES, which are removed so that the row's locale is the one
    // setting left of the three.
    env.remove(QStringLiteral("LANG"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    env.insert(QStringLiteral("LC_ALL"), locale);
    QProcess process;
    process.setProcessEnvironment(env);
    // The row's arguments follow --help, so a --lang that comes after it must still decide the
    // language of the help.
    process.start(program, QStringList{"-platform", "offscreen", "--help"} + arguments);
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 0);
    const QByteArray out = process.readAllStandardOutput();
    // Option names are not translated, so this must be found in either language. It proves that
    // there is a help text before the checks below look for missing English.
    QVERIFY2(out.contains("--lang <"), out.constData());
    // The English locale is not installed here, so a Russian text there may not come out
    // readable; its absence of English is what shows.
    QCOMPARE(out.contains("Port selected at start."), english);
    // This sentence is Qt's own and comes from Qt's translation, so it shows that the library's
    // texts switch together with the program's.
    QCOMPARE(out.contains("Displays help on commandline options."), english);
    if (!english && locale == QLatin1String("C.UTF-8")) {
        QVERIFY2(out.contains(QStringLiteral("Порт, выбранный при запуске.").toUtf8()), out.constData());
        QVERIFY2(out.contains(QStringLiteral("Вывод справки").toUtf8()), out.constData());
    }

    // Started again with the same object, so the row's environment still applies. A language the
    // programs don't have is refused with its name, not replaced by a default.
    process.start(program, QStringList{"-platform", "offscreen", "--lang", "de"});
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(process.readAllStandardError().contains("de"));
}

void tst_CommandLine::refusedCommandLines_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("inStderr");
    for (const auto &p : programBinaries) {
        const QByteArray name = p.first.toLatin1();
        // The value is there but empty, unlike a --port at the end with nothing after it. With
        // --connect behind it, the program would otherwise go on to connect without the port that
        // was asked for.
        QTest::addRow("%s: empty --port", name.constData())
                << p.second << QStringList{"--port", "", "--connect"} << "--port";
        QTest::addRow("%s: empty --port=", name.constData()) << p.second << QStringList{"--port="} << "--port";
        QTest::addRow("%s: empty --replay", name.constData()) << p.second << QStringList{"--replay", ""} << "--replay";
        // Two recordings leave open which one is meant, so neither is taken. The second is spelled
        // with "=" to show that both spellings count as the same option.
        QTest::addRow("%s: second --replay", name.constData())
                << p.second << QStringList{"--replay", "a.vcap", "--replay=b.vcap"} << "--replay";
        QTest::addRow("%s: a file without --replay", name.constData())
                << p.second << QStringList{"session.vcap"} << "session.vcap";
        // After "--" everything is a positional argument, so this "--port" is a stray word and not
        // the option without its value.
        QTest::addRow("%s: a positional after --", name.constData())
                << p.second << QStringList{"--", "--port"} << "--port";
        // The argument holds a real line break and an escape character. Shown as \n and \x1B they
        // can neither split the message into two lines nor send commands to the terminal.
        QTest::addRow("%s: control characters shown escaped", name.constData())
                << p.second << QStringList{"a\nforged\x1b[2J"} << "a\\nforged\\x1B[2J";
    }
}

// A command line that would silently connect or replay something else than asked for ends
// the program with an error before any window.
void tst_CommandLine::refusedCommandLines()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, inStderr);
    QProcess process;
    process.start(program, QStringList{"-platform", "offscreen"} + arguments);
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 2);
    // A refusal goes to standard error alone, so a script that reads the output doesn't take the
    // message for an answer.
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(err.contains(inStderr), qPrintable(err));
    // One line of ours (Qt's platform may warn about its run-time folder besides).
    QStringList ours = err.split(QLatin1Char('\n'), QtCompat::skipEmptyParts);
    // Drops the lines of Qt's warning before counting. The count of one also catches an argument
    // whose line break was printed as it is, since that would make two lines.
    ours.erase(std::remove_if(ours.begin(), ours.end(),
                              [](const QString &l) { return l.startsWith(QLatin1String("QStandardPaths:")); }),
               ours.end());
    QCOMPARE(ours.size(), 1);
}

void tst_CommandLine::answersWithoutDisplay_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("inStdout");
    for (const auto &p : programBinaries) {
        const QByteArray name = p.first.toLatin1();
        QTest::addRow("%s: --help", name.constData()) << p.second << QStringList{"--help"} << "--replay <";
        QTest::addRow("%s: -h", name.constData()) << p.second << QStringList{"-h"} << "--replay <";
        QTest::addRow("%s: --version", name.constData()) << p.second << QStringList{"--version"} << "1.0";
        // Qt's own options are listed by --help-all, so finding -platform shows that this answer
        // is complete without a screen too.
        QTest::addRow("%s: --help-all", name.constData()) << p.second << QStringList{"--help-all"} << "-platform";
        // The help is asked for last, behind options with values. The English sentence shows that
        // the --lang en before it was still obeyed.
        QTest::addRow("%s: --help after options", name.constData())
                << p.second << QStringList{"--port", "/dev/ttyUSB0", "--lang", "en", "--help"}
                << "Port selected at start.";
    }
}

// On a machine without a screen (no display variable, no platform chosen) --help, --help-all and
// --version answer, with the same text as where a display is.
void tst_CommandLine::answersWithoutDisplay()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, inStdout);
    QProcess bare;
    bare.setProcessEnvironment(withoutDisplay());
    bare.start(program, arguments);
    QVERIFY(bare.waitForFinished(20000));
    const QByteArray err = bare.readAllStandardError();
    QCOMPARE(bare.exitStatus(), QProcess::NormalExit);
    // Standard error is read beforehand so that a failure shows the program's own complaint.
    QVERIFY2(bare.exitCode() == 0, err.constData());
    const QByteArray out = bare.readAllStandardOutput();
    QVERIFY2(QString::fromLocal8Bit(out).contains(inStdout), out.constData());

    QProcess onScreen;
    // Starts from the same stripped environment and adds just the platform, so a difference
    // between the two outputs can come from nothing else.
    QProcessEnvironment env = withoutDisplay();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    onScreen.setProcessEnvironment(env);
    onScreen.start(program, QStringList{"-platform", "offscreen"} + arguments);
    QVERIFY(onScreen.waitForFinished(20000));
    QCOMPARE(onScreen.exitCode(), 0);
    // Compares the whole output byte by byte, where the check above looks for one piece of it.
    QCOMPARE(out, onScreen.readAllStandardOutput());
}

void tst_CommandLine::refusedWithoutDisplay_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("inStderr");
    for (const auto &p : programBinaries) {
        const QByteArray name = p.first.toLatin1();
        QTest::addRow("%s: --bogus", name.constData()) << p.second << QStringList{"--bogus"} << "bogus";
        QTest::addRow("%s: a stray argument", name.constData())
                << p.second << QStringList{"night.vcap"} << "night.vcap";
        QTest::addRow("%s: --replay-speed -1", name.constData())
                << p.second << QStringList{"--replay", "x.vcap", "--replay-speed", "-1"} << "-1";
        // -style is an option of Qt that takes a value. "Fusion" must be passed over as that
        // value, so that the message names --bogus and not a stray argument.
        QTest::addRow("%s: beside a Qt option", name.constData())
                << p.second << QStringList{"-style", "Fusion", "--bogus"} << "bogus";
    }
}

// On a machine without a screen a wrong command line gets its message and exit status 2, not Qt's
// complaint about a display and an abort.
void tst_CommandLine::refusedWithoutDisplay()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, inStderr);
    QProcess bare;
    bare.setProcessEnvironment(withoutDisplay());
    bare.start(program, arguments);
    QVERIFY(bare.waitForFinished(20000));
    const QString err = QString::fromLocal8Bit(bare.readAllStandardError());
    // An abort by Qt for want of a display would end the process with a crash status, so this
    // check comes before the exit code.
    QCOMPARE(bare.exitStatus(), QProcess::NormalExit);
    QVERIFY2(bare.exitCode() == 2, qPrintable(err));
    QVERIFY2(err.contains(inStderr), qPrintable(err));
    // Catches a message of Qt's about the display that would come along with ours.
    QVERIFY2(!err.contains(QStringLiteral("display")), qPrintable(err));
    QCOMPARE(bare.readAllStandardOutput(), QByteArray());
}

void tst_CommandLine::textOnlyScan_data()
{
    QTest::addColumn<QStringList>("arguments");
    // True for a command line that ends in printed text, be it an answer or a refusal; false when
    // a window is to open.
    QTest::addColumn<bool>("textOnly");
    QTest::addRow("nothing") << QStringList{} << false;
    QTest::addRow("a window") << QStringList{"--port", "/dev/ttyUSB0", "--connect"} << false;
    QTest::addRow("--help") << QStringList{"--connect", "--help"} << true;
    QTest::addRow("-v") << QStringList{"-v"} << true;
    QTest::addRow("-?") << QStringList{"-?"} << true;
    QTest::addRow("--help-all") << QStringList{"--help-all"} << true;
    // The word after an option with a value belongs to that option, even if it looks like an
    // option itself. Here the port is called "--help", so a window is wanted and the display is
    // needed.
    QTest::addRow("a port named --help") << QStringList{"--port", "--help"} << false;
    QTest::addRow("a file named --version") << QStringList{"--replay", "--version"} << false;
    // The same rule for an option of Qt: the scan has to know that -style takes a value, or it
    // would read "-h" as a call for help.
    QTest::addRow("a style named -h") << QStringList{"-style", "-h"} << false;
    // The value is already behind the "=", so the next word stands for itself and --version is
    // asked for.
    QTest::addRow("--port= does not take the next") << QStringList{"--port=x", "--version"} << true;
    // A wrong command line is answered without a display too.
    QTest::addRow("after --, a stray argument") << QStringList{"--", "--help"} << true;
    QTest::addRow("unknown option") << QStringList{"--bogus"} << true;
    QTest::addRow("stray argument") << QStringList{"session.vcap"} << true;
    // The name of the option is right and its value is not, so the scan has to judge values as
    // well as names.
    QTest::addRow("negative replay speed") << QStringList{"--replay-speed", "-1"} << true;
    QTest::addRow("unknown language") << QStringList{"--lang", "de"} << true;
    // Covers Qt options with a value, without one, and written with two dashes. None may count as
    // unknown, nor may "xcb" or "Fusion" count as stray arguments.
    QTest::addRow("Qt's options are not ours to refuse")
            << QStringList{"-platform", "xcb", "-reverse", "--style", "Fusion", "--port", "p"} << false;
}

void tst_CommandLine::textOnlyScan()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, textOnly);
    const QByteArray before = qgetenv("QT_QPA_PLATFORM");
    // Owns the characters that argv points to, so it must outlive argv and stay unchanged once the
    // pointers are taken. That is why the list is filled completely before the second loop starts.
    QList<QByteArray> bytes{"prog"};
    for (const QString &a : arguments)
        bytes << a.toLocal8Bit();
    QVector<char *> argv;
    for (QByteArray &b : bytes)
        argv << b.data();
    // A known value to start from, so that a change shows: the call switches the variable to
    // "minimal" when it returns true and must leave "xcb" alone when it returns false.
    qputenv("QT_QPA_PLATFORM", "xcb");
    // Called without a CommandLine object and with the raw argc and argv, as main() has them
    // before the application exists. The platform has to be chosen by then, because Qt reads the
    // variable when the application is created.
    QCOMPARE(CommandLine::answerWithoutDisplay(argv.size(), argv.data()), textOnly);
    QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray(textOnly ? "minimal" : "xcb"));
    // The variable belongs to the whole process, so the value from before is put back for the
    // tests that follow.
    qputenv("QT_QPA_PLATFORM", before);
}

// Started on the display-less platform for --help, a program whose parser reads the command line
// otherwise must not go on to an invisible window.
void tst_CommandLine::misjudgedHelpIsRefused()
{
    CommandLine line(QStringLiteral("test"));
    // The arguments alone would be accepted and go on. The second argument says that the program
    // was started to print text, and this turns the same command line into a refusal with code 2.
    QVERIFY(!line.parse({"prog", "--port", "p"}, true));
    QCOMPARE(line.exitCode(), 2);
    QVERIFY2(line.output().contains(QStringLiteral("--help")), qPrintable(line.output()));
}

QTEST_MAIN(tst_CommandLine)
#include "tst_commandline.moc"

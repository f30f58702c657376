// The programs' command line: own options, help, version, errors, and Qt's options beside them.
#include <QProcess>
#include <QtTest>

#include "commandline.h"

// Checks a command line parser twice: directly, by handing it argument lists, and from outside, by
// starting the two viewer programs and reading their exit codes and output. A function ending in
// _data fills a table, and QtTest runs the function of the same name once per row, so the values
// of a row must follow the order of the columns. A parse that returns true lets the program go on;
// false means it should end, with code 0 after help or version and 2 after a wrong option. The
// runs of the real programs depend on the build defining VIEWER_EXT_PATH and VIEWER_PATH.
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
};

void tst_CommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("connectNow");
    // A fragment that the output must contain, not the whole text, so the wording around it may
    // change without breaking the row.
    QTest::addColumn<QString>("output");
    QTest::addRow("nothing") << QStringList{"prog"} << true << 0 << "" << false << "";
    QTest::addRow("port") << QStringList{"prog", "--port", "/dev/ttyUSB0"} << true << 0 << "/dev/ttyUSB0" << false << "";
    QTest::addRow("port=") << QStringList{"prog", "--port=/dev/serial/by-id/usb-FTDI_1-if00-port0"} << true << 0
                           << "/dev/serial/by-id/usb-FTDI_1-if00-port0" << false << "";
    // Here --connect stands before --port and the next argument is still taken as the port name,
    // so the order of the options does not matter.
    QTest::addRow("port and connect") << QStringList{"prog", "--connect", "--port", "COM3"} << true << 0 << "COM3"
                                      << true << "";
    QTest::addRow("connect alone") << QStringList{"prog", "--connect"} << true << 0 << "" << true << "";
    QTest::addRow("help") << QStringList{"prog", "--help"} << false << 0 << "" << false << "--port <";
    QTest::addRow("version") << QStringList{"prog", "--version"} << false << 0 << "" << false << "1.0";
    QTest::addRow("unknown option") << QStringList{"prog", "--bogus"} << false << 2 << "" << false << "bogus";
    // The list ends where the value should follow, which has to count as an error (code 2) and not
    // as an empty port name.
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

    // A new parser for each row, so nothing from an earlier parse can leak into the next.
    CommandLine line(QStringLiteral("test"));
    QCOMPARE(line.parse(arguments), goesOn);
    QCOMPARE(line.exitCode(), exitCode);
    // An empty fragment is contained in every string, so for the rows that go on this check proves
    // nothing; the isEmpty() check below does that work.
    QVERIFY2(line.output().contains(output), qPrintable(line.output()));
    // The port and connect columns count only when the program goes on; in the help and error rows
    // they are never compared.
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

    // A second parser, because the first one has already parsed a list that goes on.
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
    // Without options the file is empty and the speed is 1.0, so both getters need defaults that
    // hold when nothing was given.
    QTest::addRow("none") << QStringList{} << -1 << "" << 1.0;
    QTest::addRow("file at recorded speed") << QStringList{"--replay", "/tmp/a.vcap"} << -1 << "/tmp/a.vcap" << 1.0;
    // Zero is a valid speed and marks the lower limit: 0 goes on, while -1 two rows below ends
    // with code 2.
    QTest::addRow("all at once") << QStringList{"--replay=b.vcap", "--replay-speed", "0"} << -1 << "b.vcap" << 0.0;
    QTest::addRow("a multiple") << QStringList{"--replay", "c", "--replay-speed=2.5"} << -1 << "c" << 2.5;
    QTest::addRow("negative speed") << QStringList{"--replay", "c", "--replay-speed", "-1"} << 2 << "" << 0.0;
    // No --replay here: a bad speed is an error even when there is no file to replay.
    QTest::addRow("speed not a number") << QStringList{"--replay-speed", "fast"} << 2 << "" << 0.0;
    // Qt's number conversion accepts "nan", and NaN < 0 is false, so neither a failed conversion
    // nor a plain test for negative values would catch this row.
    QTest::addRow("speed nan") << QStringList{"--replay-speed", "nan"} << 2 << "" << 0.0;
    QTest::addRow("file missing") << QStringList{"--replay"} << 2 << "" << 0.0;
}

void tst_CommandLine::replayOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, file);
    QFETCH(double, speed);
    CommandLine line(QStringLiteral("test"));
    // The rows hold just the options; the parser takes the first entry for the program's name, so
    // one is put in front.
    const bool goesOn = line.parse(QStringList{"prog"} + arguments);
    QCOMPARE(goesOn, exitCode < 0);
    if (!goesOn) {
        QCOMPARE(line.exitCode(), exitCode);
        // Either fragment will do: the option's name, or the Russian word for speed.
        QVERIFY2(line.output().contains(QStringLiteral("replay")) || line.output().contains(QStringLiteral("скорость")),
                 qPrintable(line.output()));
        // The file and speed columns of the failing rows are fillers and must not be compared.
        return;
    }
    QCOMPARE(line.replayFile(), file);
    QCOMPARE(line.replaySpeed(), speed);
}

void tst_CommandLine::programs_data()
{
    QTest::addColumn<QString>("program");
    // QStringLiteral needs a literal, so the build must define both paths as quoted strings.
    QTest::addRow("viewer_ext") << QStringLiteral(VIEWER_EXT_PATH);
    QTest::addRow("viewer") << QStringLiteral(VIEWER_PATH);
}

// The real programs: Qt's own -platform option still works beside ours, and --help, --version
// and a wrong option end the program with the right code before any window shows.
void tst_CommandLine::programs()
{
    QFETCH(QString, program);
    struct Case
    {
        QStringList arguments;
        int exitCode;
        QString inStdout;
        QString inStderr;
    };
    // The offscreen platform lets the programs run without a display. It stands before our options
    // in some cases and after them in another, so both orders are covered. An empty fragment
    // matches everything: it does not claim that the stream is empty.
    const QList<Case> cases{
            {{"-platform", "offscreen", "--version"}, 0, "1.0", ""},
            {{"--help", "-platform", "offscreen"}, 0, "--connect", ""},
            {{"-platform", "offscreen", "--no-such-option"}, 2, "", "no-such-option"},
            {{"-platform", "offscreen", "--replay", "x.vcap", "--replay-speed", "-2"}, 2, "", "-2"},
    };
    for (const Case &c : cases) {
        QProcess process;
        process.start(program, c.arguments);
        // A program that opened its window and kept running would not finish within 20 seconds and
        // fails here.
        QVERIFY(process.waitForFinished(20000));
        // Checked before the exit code, because after a crash the exit code means nothing.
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
    QTest::addColumn<bool>("english");
    // Two programs with four rows each give eight runs.
    const QList<QPair<QString, QString>> programs{{"viewer_ext", VIEWER_EXT_PATH}, {"viewer", VIEWER_PATH}};
    for (const auto &p : programs) {
        // addRow() formats like printf, so it needs a plain char pointer; the byte array keeps
        // that text alive while the rows are added.
        const QByteArray name = p.first.toLatin1();
        QTest::addRow("%s: C locale is Russian", name.constData()) << p.second << "C.UTF-8" << QStringList{} << false;
        QTest::addRow("%s: English system", name.constData()) << p.second << "en_US.UTF-8" << QStringList{} << true;
        QTest::addRow("%s: --lang en", name.constData()) << p.second << "C.UTF-8" << QStringList{"--lang", "en"} << true;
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
    env.remove(QStringLiteral("LANG"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    // LC_ALL outranks LANG and the other LC_ variables, so the row's locale wins over what the
    // test machine has set. The environment must be handed over before start().
    env.insert(QStringLiteral("LC_ALL"), locale);
    QProcess process;
    process.setProcessEnvironment(env);
    // With --help the program prints its texts and ends by itself, so the language can be read
    // without opening a window.
    process.start(program, QStringList{"-platform", "offscreen", "--help"} + arguments);
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 0);
    const QByteArray out = process.readAllStandardOutput();
    QVERIFY2(out.contains("--lang <"), out.constData());
    // The English locale is not installed here, so a Russian text there may not come out
    // readable; its absence of English is what shows.
    QCOMPARE(out.contains("Port selected at start."), english);
    // The line above looks at the program's own text, this one at a text from Qt. Both must give
    // the same answer, or the help would be half translated.
    QCOMPARE(out.contains("Displays help on commandline options."), english);
    if (!english && locale == QLatin1String("C.UTF-8")) {
        QVERIFY2(out.contains(QStringLiteral("Порт, выбранный при запуске.").toUtf8()), out.constData());
        QVERIFY2(out.contains(QStringLiteral("Вывод справки").toUtf8()), out.constData());
    }

    // The finished process object is used again and keeps its environment. A language that is not
    // offered must end the program with code 2, like other wrong options.
    process.start(program, QStringList{"-platform", "offscreen", "--lang", "de"});
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(process.readAllStandardError().contains("de"));
}

QTEST_MAIN(tst_CommandLine)
#include "tst_commandline.moc"

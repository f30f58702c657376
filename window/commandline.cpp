// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/commandline.h"

#include <cstdio>

#include "capture/capturetime.h"
#include "serial/logline.h"

namespace {

// Turns the command line into either a go-ahead or a finished answer. The constructor registers
// the options, and parse() runs its checks in a fixed order, where the first one that ends the
// start leaves its text and exit code for print(). After a successful parse() the small getters at
// the end read the values straight from the parser. answerWithoutDisplay() works earlier, on the
// raw arguments and with a throw-away instance of the same class; its result has to be handed on
// to the real parse().
const QString portOption = QStringLiteral("port");
const QString connectOption = QStringLiteral("connect");
const QString replayOption = QStringLiteral("replay");
const QString replaySpeedOption = QStringLiteral("replay-speed");
const QString replayAtOption = QStringLiteral("replay-at");
const QString langOption = QStringLiteral("lang");
const QString helpAllOption = QStringLiteral("help-all");

// print() adds no line end of its own, so each message has to bring one.
QString errorLine(const QString &text)
{
    return text + QLatin1Char('\n');
}

} // namespace

// The option texts are translated here, once; a translator installed after construction no longer
// changes them.
CommandLine::CommandLine(const QString &description)
{
    parser.setApplicationDescription(description);
    parser.addOption({portOption, QCoreApplication::translate("CommandLine", "Порт, выбранный при запуске."),
                      QCoreApplication::translate("CommandLine", "имя")});
    // Without a value name this is a plain flag, whereas the other options here take the word that
    // follows or the text after "=".
    parser.addOption({connectOption,
                      QCoreApplication::translate(
                              "CommandLine",
                              "Подключиться сразу после запуска (к порту из --port или к выбранному в списке).")});
    parser.addOption({replayOption,
                      QCoreApplication::translate("CommandLine", "Воспроизвести запись принятых байтов при запуске."),
                      QCoreApplication::translate("CommandLine", "файл")});
    parser.addOption({replaySpeedOption,
                      QCoreApplication::translate("CommandLine",
                                                  "Скорость воспроизведения: 1 - как записано, 2 - вдвое быстрее, 0 - "
                                                  "сразу целиком (по умолчанию 1)."),
                      QCoreApplication::translate("CommandLine", "x")});
    parser.addOption({replayAtOption,
                      QCoreApplication::translate("CommandLine",
                                                  "Открыть запись из --replay на паузе в этот момент: секунды от её "
                                                  "начала, дата и время ISO 8601 (как в CSV) или ЧЧ:ММ:СС."),
                      QCoreApplication::translate("CommandLine", "время")});
    parser.addOption(
            {langOption,
             QCoreApplication::translate(
                     "CommandLine",
                     "Язык интерфейса: ru или en (по умолчанию английский, если он язык системы, иначе русский)."),
             QCoreApplication::translate("CommandLine", "язык")});
    parser.addHelpOption();
    parser.addVersionOption();
}

void CommandLine::addOption(const QCommandLineOption &option)
{
    parser.addOption(option);
}

// Help outranks version, and both outrank the value checks: "--port= --help" prints the help with
// code 0. An unknown option or a missing value comes before all of them and gives code 2.
bool CommandLine::parse(const QStringList &arguments, bool withoutDisplay)
{
    if (!parser.parse(arguments)) {
        outputText = parser.errorText() + QLatin1Char('\n');
        code = 2;
        return false;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        outputText = parser.helpText();
        code = 0;
        return false;
    }
#if QT_VERSION >= QT_VERSION_CHECK(5, 14, 0)
    // parse() leaves --help-all to process(), which would also print and exit on an error; its
    // text is the help with Qt's own options.
    if (parser.optionNames().contains(helpAllOption)) {
        // process() prints the text and ends the program itself, so print() has no part in this
        // answer.
        parser.process(arguments);
        return false;
    }
#endif
    if (parser.isSet(QStringLiteral("version"))) {
        outputText = QCoreApplication::applicationName() + QLatin1Char(' ') + version() + QLatin1Char('\n');
        code = 0;
        return false;
    }
    // A name that silently fell away would connect or replay something else than asked for.
    if (parser.values(portOption).contains(QString())) {
        outputText = errorLine(QCoreApplication::translate("CommandLine", "Пустое имя порта в --port"));
        code = 2;
        return false;
    }
    const QStringList replays = parser.values(replayOption);
    // The whole list is searched because value() would show only the last entry: "--replay=a
    // --replay=" and "--replay= --replay=a" are both refused. A null QString equals an empty one,
    // so this finds "--replay=".
    if (replays.contains(QString())) {
        outputText = errorLine(QCoreApplication::translate("CommandLine", "Пустое имя файла в --replay"));
        code = 2;
        return false;
    }
    // A repeated --port is accepted and the last one counts, but a second --replay is refused even
    // when it names the same file.
    if (replays.size() > 1) {
        outputText = errorLine(QCoreApplication::translate("CommandLine", "--replay можно указать только один раз"));
        code = 2;
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        outputText = errorLine(QCoreApplication::translate(
                                       "CommandLine", "Лишний аргумент: %1 (запись воспроизводится с --replay файл)")
                                       .arg(LogLine::printable(parser.positionalArguments().constFirst())));
        code = 2;
        return false;
    }
    // The comparison is exact, so "EN" and an empty value are refused too.
    if (parser.isSet(langOption) && parser.value(langOption) != QLatin1String("ru")
        && parser.value(langOption) != QLatin1String("en")) {
        outputText = QCoreApplication::translate("CommandLine", "Неизвестный язык: %1 (ru или en)")
                             .arg(parser.value(langOption))
                + QLatin1Char('\n');
        code = 2;
        return false;
    }
    if (parser.isSet(replaySpeedOption)) {
        bool ok = false;
        const QString text = parser.value(replaySpeedOption);
        speed = text.toDouble(&ok);
        // A failed conversion yields 0, which would mean "all at once", so `ok` has to be checked.
        // Writing !(speed >= 0) instead of speed < 0 also catches "nan", for which every
        // comparison is false; "inf" falls to the upper limit. 0 and 1e6 themselves pass.
        if (!ok || !(speed >= 0) || speed > 1e6) {
            outputText = QCoreApplication::translate(
                                 "CommandLine", "Неверная скорость воспроизведения: %1 (число от 0, 0 - сразу целиком)")
                                 .arg(text)
                    + QLatin1Char('\n');
            code = 2;
            return false;
        }
    }
    if (parser.isSet(replayAtOption)) {
        qint64 micros = 0;
        // An empty --replay was refused above, so an empty value here means that the option is
        // absent.
        if (parser.value(replayOption).isEmpty()) {
            outputText = errorLine(QCoreApplication::translate("CommandLine", "--replay-at идёт вместе с --replay файл"));
            code = 2;
            return false;
        }
        // Only whether the text can be read matters here: `micros` is dropped, and replayMoment()
        // hands on the text itself.
        if (!CaptureTime::parse(parser.value(replayAtOption), 0, &micros)) {
            outputText = errorLine(QCoreApplication::translate(
                                           "CommandLine",
                                           "Неверное время в --replay-at: %1 (секунды от начала записи, дата и время "
                                           "ISO 8601 или ЧЧ:ММ:СС)")
                                           .arg(LogLine::printable(parser.value(replayAtOption))));
            code = 2;
            return false;
        }
    }
    // Stands last so that real errors, help and version keep their own answers. Whatever gets this
    // far would open a window, although the platform without a display has already been chosen.
    if (withoutDisplay) {
        outputText = errorLine(QCoreApplication::translate(
                "CommandLine", "--help, --help-all и --version не могут быть значением параметра"));
        code = 2;
        return false;
    }
    return true;
}

// Has to run before the application object is made, since that is when Qt reads the platform
// variable. It works on a copy and leaves argv as it is.
bool CommandLine::answerWithoutDisplay(int argc, char **argv, const QList<QCommandLineOption> &programOptions)
{
    // Qt's own options, which the application object takes away before parse() sees the rest;
    // with either number of dashes, as Qt takes them. A rare misjudgement is caught by parse().
    static const QStringList qtValued{QStringLiteral("platform"),
                                      QStringLiteral("platformpluginpath"),
                                      QStringLiteral("platformtheme"),
                                      QStringLiteral("plugin"),
                                      QStringLiteral("qwindowgeometry"),
                                      QStringLiteral("qwindowicon"),
                                      QStringLiteral("qwindowtitle"),
                                      QStringLiteral("geometry"),
                                      QStringLiteral("title"),
                                      QStringLiteral("display"),
                                      QStringLiteral("name"),
                                      QStringLiteral("session"),
                                      QStringLiteral("style"),
                                      QStringLiteral("stylesheet"),
                                      QStringLiteral("icon")};
    static const QStringList qtFlags{QStringLiteral("reverse"),     QStringLiteral("widgetcount"),
                                     QStringLiteral("testability"), QStringLiteral("nograb"),
                                     QStringLiteral("dograb"),      QStringLiteral("sync")};
    // The parser takes the first element for the program's name and skips it, so there must be one
    // even when argc is 0.
    QStringList arguments{argc > 0 ? QString::fromLocal8Bit(argv[0]) : QString()};
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--")) {
            // The "--" is copied along with the rest, because the parser needs it to take the
            // words after it as positional arguments.
            for (; i < argc; ++i)
                arguments << QString::fromLocal8Bit(argv[i]);
            break;
        }
        // Both "-style" and "--style" become "style". A word without dashes loses its first letter
        // here, which does not matter because the tests below also ask for the dash.
        const QString bare = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1);
        if (a.startsWith(QLatin1Char('-')) && qtValued.contains(bare)) {
            // Skips the option's value as well: of "-style fusion --port X" only "--port X"
            // remains. When the value is missing, the loop simply ends.
            ++i;
            continue;
        }
        if (a.startsWith(QLatin1Char('-'))
            && (qtFlags.contains(bare) || bare.startsWith(QLatin1String("qmljsdebugger="))))
            continue;
        arguments << a;
    }
    // The same parser as the program's, without a window: help, version and errors all end it.
    CommandLine trial{QString()};
    // Without the program's own options the trial would take them for unknown ones and report an
    // error.
    for (const QCommandLineOption &option : programOptions)
        trial.addOption(option);
    // Stays true for a syntax error, help or version; otherwise the value checks of parse()
    // decide. "--port X" passes them and gives false, "--lang=fr" fails them and gives true.
    // --help-all must not reach trial.parse(), which would call process() and end the program
    // here.
    bool asked = true;
    // Help and version are told apart without their texts, which need the application object.
    if (trial.parser.parse(arguments) && !trial.parser.optionNames().contains(helpAllOption)
        && !trial.parser.isSet(QStringLiteral("help")) && !trial.parser.isSet(QStringLiteral("version")))
        asked = !trial.parse(arguments);
    if (asked)
        qputenv("QT_QPA_PLATFORM", "minimal");
    return asked;
}

void CommandLine::print() const
{
    const QByteArray bytes = outputText.toLocal8Bit();
    std::FILE *stream = code == 0 ? stdout : stderr;
    // Goes out in the local 8-bit encoding, the counterpart of how the arguments were read, and is
    // flushed at once so that nothing waits in the buffer.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// The last --port given, or empty without one.
QString CommandLine::port() const
{
    return parser.value(portOption);
}

bool CommandLine::connectAtStart() const
{
    return parser.isSet(connectOption);
}

QString CommandLine::replayMoment() const
{
    return parser.value(replayAtOption);
}

QString CommandLine::replayFile() const
{
    return parser.value(replayOption);
}

// The macro has to expand to a string literal, as QStringLiteral accepts nothing else.
QString CommandLine::version()
{
    return QStringLiteral(VIEWERS_VERSION);
}

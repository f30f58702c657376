/*
 * Wraps the command line options shared by the programs. The constructor registers them,
 * addOption() adds a program's own, and parse() checks the values. When parse() returns false the
 * program should not go on: print() then writes the prepared text, and the code tells help or
 * version (0) from an error (2). The getters read straight from the parser, so they mean something
 * only after parse().
 */
#include "commandline.h"

#include <cstdio>

namespace {

const QString portOption = QStringLiteral("port");
const QString connectOption = QStringLiteral("connect");
const QString replayOption = QStringLiteral("replay");
const QString replaySpeedOption = QStringLiteral("replay-speed");
const QString langOption = QStringLiteral("lang");

} // namespace

CommandLine::CommandLine(const QString &description)
{
    // The option texts are translated here, once, so a translator has to be installed before this
    // object is built for the help to use it.
    parser.setApplicationDescription(description);
    parser.addOption({portOption, QCoreApplication::translate("CommandLine", "Порт, выбранный при запуске."),
                      QCoreApplication::translate("CommandLine", "имя")});
    parser.addOption({connectOption, QCoreApplication::translate("CommandLine", "Подключиться сразу после запуска (к порту из --port или к выбранному в списке).")});
    parser.addOption({replayOption, QCoreApplication::translate("CommandLine", "Воспроизвести запись принятых байтов при запуске."),
                      QCoreApplication::translate("CommandLine", "файл")});
    parser.addOption({replaySpeedOption,
                      QCoreApplication::translate("CommandLine", "Скорость воспроизведения: 1 - как записано, 2 - вдвое быстрее, 0 - сразу целиком (по умолчанию 1)."),
                      QCoreApplication::translate("CommandLine", "x")});
    parser.addOption({langOption,
                      QCoreApplication::translate("CommandLine", "Язык интерфейса: ru или en (по умолчанию английский, если он язык системы, иначе русский)."),
                      QCoreApplication::translate("CommandLine", "язык")});
    parser.addHelpOption();
    parser.addVersionOption();
}

// Has to be called before parse(), which reports unregistered options as errors.
void CommandLine::addOption(const QCommandLineOption &option)
{
    parser.addOption(option);
}

bool CommandLine::parse(const QStringList &arguments)
{
    if (!parser.parse(arguments)) {
        outputText = parser.errorText() + QLatin1Char('\n');
        code = 2;
        return false;
    }
    // Help and version are answered before the values are checked, so "--lang xx --help" still
    // prints the help with code 0.
    if (parser.isSet(QStringLiteral("help"))) {
        outputText = parser.helpText();
        code = 0;
        return false;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        outputText = QCoreApplication::applicationName() + QLatin1Char(' ') + version() + QLatin1Char('\n');
        code = 0;
        return false;
    }
    // The comparison is exact: "RU" or "en_US" is refused. Without --lang nothing is checked here.
    if (parser.isSet(langOption) && parser.value(langOption) != QLatin1String("ru")
            && parser.value(langOption) != QLatin1String("en")) {
        outputText = QCoreApplication::translate("CommandLine", "Неизвестный язык: %1 (ru или en)")
                             .arg(parser.value(langOption)) + QLatin1Char('\n');
        code = 2;
        return false;
    }
    if (parser.isSet(replaySpeedOption)) {
        bool ok = false;
        const QString text = parser.value(replaySpeedOption);
        speed = text.toDouble(&ok);
        // Written as !(speed >= 0) because NaN fails every comparison and would slip past speed <
        // 0. The upper limit also refuses infinity; 0 passes.
        if (!ok || !(speed >= 0) || speed > 1e6) {
            outputText = QCoreApplication::translate("CommandLine", "Неверная скорость воспроизведения: %1 (число от 0, 0 - сразу целиком)")
                                 .arg(text) + QLatin1Char('\n');
            code = 2;
            return false;
        }
    }
    return true;
}

void CommandLine::print() const
{
    const QByteArray bytes = outputText.toLocal8Bit();
    // Requested text goes to standard output, where it can be piped, and errors go to standard
    // error.
    std::FILE *stream = code == 0 ? stdout : stderr;
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// Empty when --port was not given, as is replayFile() without --replay.
QString CommandLine::port() const
{
    return parser.value(portOption);
}

bool CommandLine::connectAtStart() const
{
    return parser.isSet(connectOption);
}

QString CommandLine::replayFile() const
{
    return parser.value(replayOption);
}

QString CommandLine::version()
{
    // The macro has to expand to a string literal, since QStringLiteral builds the string at
    // compile time.
    return QStringLiteral(VIEWERS_VERSION);
}

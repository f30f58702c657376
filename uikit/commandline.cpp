#include "commandline.h"

#include <cstdio>

namespace {

const QString portOption = QStringLiteral("port");
const QString connectOption = QStringLiteral("connect");

} // namespace

CommandLine::CommandLine(const QString &description)
{
    parser.setApplicationDescription(description);
    parser.addOption({portOption, QCoreApplication::translate("CommandLine", "Порт, выбранный при запуске."),
                      QCoreApplication::translate("CommandLine", "имя")});
    parser.addOption({connectOption, QCoreApplication::translate("CommandLine", "Подключиться сразу после запуска (к порту из --port или к выбранному в списке).")});
    parser.addHelpOption();
    parser.addVersionOption();
}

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
    return true;
}

void CommandLine::print() const
{
    const QByteArray bytes = outputText.toLocal8Bit();
    std::FILE *stream = code == 0 ? stdout : stderr;
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

QString CommandLine::port() const
{
    return parser.value(portOption);
}

bool CommandLine::connectAtStart() const
{
    return parser.isSet(connectOption);
}

QString CommandLine::version()
{
    return QStringLiteral(VIEWERS_VERSION);
}

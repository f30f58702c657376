// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef COMMANDLINE_H
#define COMMANDLINE_H

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

// The programs' own command-line options; Qt's options (-platform, -style, ...) are taken by
// the application object before this sees the arguments. Add an option with addOption() before
// parse(); read it afterwards with isSet() and value().
class CommandLine
{
public:
    explicit CommandLine(const QString &description);

    void addOption(const QCommandLineOption &option);

    // False when the program is to end at once: --help, --help-all, --version or an error. The
    // text to print is in output(), for standard output when exitCode() is 0, standard error
    // otherwise. `withoutDisplay` is what answerWithoutDisplay() returned: a command line it
    // misjudged (an option's value that looks like --help) is then an error, since a window on the
    // display-less platform would be invisible.
    bool parse(const QStringList &arguments, bool withoutDisplay = false);
    QString output() const { return outputText; }
    int exitCode() const { return code; }
    // Prints output() where it belongs; for main().
    void print() const;

    QString port() const;
    bool connectAtStart() const;
    // A capture file to play at start, and its speed (1 = as recorded, 0 = all at once).
    QString replayFile() const;
    double replaySpeed() const { return speed; }
    // The moment --replay-at names (see CaptureTime), empty without it.
    QString replayMoment() const;
    bool isSet(const QString &name) const { return parser.isSet(name); }
    QString value(const QString &name) const { return parser.value(name); }

    static QString version();

    // Before the application object: when the command line asks only for --help, --help-all or
    // --version, or is wrong, the GUI is started on Qt's display-less platform, so the answer or
    // the error needs no screen. `programOptions` are the program's own, added to ours. True when
    // it did so.
    static bool answerWithoutDisplay(int argc, char **argv, const QList<QCommandLineOption> &programOptions = {});

private:
    QCommandLineParser parser;
    QString outputText;
    int code = 0;
    double speed = 1;
};

#endif // COMMANDLINE_H

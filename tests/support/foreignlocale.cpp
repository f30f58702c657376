// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/foreignlocale.h"

#include <QProcess>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>
#include <memory>

namespace {

// Outcome of the one attempt per process to provide the locale. Both members empty means the
// system has it; dir without an error means localedef built it there.
struct Compiled
{
    std::unique_ptr<QTemporaryDir> dir; // LOCPATH; none when the system has the locale
    QString error;
};

// The German locale where the C library finds it, built once per process if need be.
const Compiled &compiled()
{
    static const Compiled built = [] {
        Compiled c;
        // Copied, because the next setlocale() call may overwrite the string this one returns.
        const QByteArray current = std::setlocale(LC_NUMERIC, nullptr);
        const bool installed = std::setlocale(LC_NUMERIC, ForeignLocale::name) != nullptr;
        std::setlocale(LC_NUMERIC, current.constData());
        if (installed)
            return c;
        // Owned by the static result, so the folder outlives each ForeignLocale and child
        // processes can use it too.
        c.dir = std::make_unique<QTemporaryDir>();
        QProcess localedef;
        localedef.setProcessChannelMode(QProcess::MergedChannels);
        localedef.start(QStringLiteral("localedef"),
                        {"-i", "de_DE", "-f", "UTF-8", c.dir->filePath(QLatin1String(ForeignLocale::name))});
        // Warnings give exit code 1 with a usable locale; the test of setlocale below decides.
        if (!localedef.waitForFinished(60000) || localedef.exitStatus() != QProcess::NormalExit
            || localedef.exitCode() > 1)
            c.error = QStringLiteral("localedef could not build %1 (the Debian package locales holds its source): %2")
                              .arg(QLatin1String(ForeignLocale::name),
                                   QString::fromLocal8Bit(localedef.readAll()).trimmed());
        return c;
    }();
    return built;
}

} // namespace

// The member previous is default-constructed before the body runs, so it holds the old default
// locale. Qt's default changes even if the C library's part fails, hence isValid(); the destructor
// puts both back either way.
ForeignLocale::ForeignLocale()
    : previousNumeric(std::setlocale(LC_NUMERIC, nullptr))
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const Compiled &c = compiled();
    if (!c.error.isEmpty()) {
        why = c.error;
        return;
    }
    // The C library looks at LOCPATH while it loads a locale, so the variable is set only around
    // that call.
    if (c.dir)
        qputenv("LOCPATH", c.dir->path().toLocal8Bit());
    valid = std::setlocale(LC_NUMERIC, name) != nullptr;
    if (c.dir)
        qunsetenv("LOCPATH");
    if (!valid)
        why = QStringLiteral("the C library does not take %1").arg(QLatin1String(name));
}

ForeignLocale::~ForeignLocale()
{
    std::setlocale(LC_NUMERIC, previousNumeric.constData());
    QLocale::setDefault(previous);
}

QProcessEnvironment ForeignLocale::environment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const Compiled &c = compiled();
    if (c.dir)
        env.insert(QStringLiteral("LOCPATH"), c.dir->path());
    // LC_ALL outranks LANG and the other LC_ variables, so whatever the system's environment sets
    // for them cannot win.
    env.insert(QStringLiteral("LC_ALL"), QLatin1String(name));
    env.insert(QStringLiteral("LANG"), QLatin1String(name));
    return env;
}

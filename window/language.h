// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LANGUAGE_H
#define LANGUAGE_H

#include <QString>
#include <QStringList>

// The interface language. Russian is the texts' own language and the default; English comes
// from the translations built into the programs. Qt's own dialogs follow the choice.
class Language
{
public:
    // "en" or "ru": the value of --lang when given (an unknown value is returned as it is, for the
    // command line to refuse), else "en" when the system locale's language is English, else "ru".
    // The C/POSIX locale is not English.
    static QString pick(const QStringList &arguments);

    // Installs the translators for `language` in the application, replacing any installed
    // before: each catalog ":/i18n/<catalog>_en.qm" for English, and Qt's own qtbase_<language>.qm
    // where Qt's translations are installed. False when a catalog could not be loaded.
    static bool install(const QString &language, const QStringList &catalogs);

    // The language installed last; "ru" before any install.
    static QString current();
};

#endif // LANGUAGE_H

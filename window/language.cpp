// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/language.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>
#include <QVariant>

#include "serial/qtcompat.h"

namespace {

const QString english = QStringLiteral("en");
const QString russian = QStringLiteral("ru");
// Marks the translators installed here, so the next install can take them out again.
const char *const ownTranslator = "viewers-language";

} // namespace

QString Language::pick(const QStringList &arguments)
{
    const QString option = QStringLiteral("--lang");
    const QString optionIs = option + QLatin1Char('=');
    // The arguments end at "--"; after it nothing is an option.
    for (int i = 1; i < arguments.size() && arguments.at(i) != QLatin1String("--"); ++i) {
        const QString &a = arguments.at(i);
        if (a == option)
            return i + 1 < arguments.size() ? arguments.at(i + 1) : QString();
        if (a.startsWith(optionIs))
            return a.mid(optionIs.size());
    }
    return QLocale::system().language() == QLocale::English ? english : russian;
}

bool Language::install(const QString &choice, const QStringList &catalogs)
{
    const QString language = choice == english ? english : russian;
    QCoreApplication *app = QCoreApplication::instance();
    const QList<QTranslator *> old = app->findChildren<QTranslator *>(QString::fromLatin1(ownTranslator));
    for (QTranslator *t : old) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }

    bool complete = true;
    const auto add = [&](const QString &file, const QString &folder) {
        auto *t = new QTranslator(app);
        t->setObjectName(QString::fromLatin1(ownTranslator));
        if (t->load(file, folder) && QCoreApplication::installTranslator(t))
            return true;
        delete t;
        return false;
    };
    if (language != russian) {
        for (const QString &catalog : catalogs)
            complete &= add(catalog + QLatin1Char('_') + language, QStringLiteral(":/i18n"));
    }
    // Qt ships no English catalog of its own texts (they are English); a missing one is no fault.
    add(QStringLiteral("qtbase_") + language, QtCompat::translationsPath());
    app->setProperty(ownTranslator, language);
    return complete;
}

QString Language::current()
{
    const QVariant chosen = QCoreApplication::instance()->property(ownTranslator);
    return chosen.isValid() ? chosen.toString() : russian;
}

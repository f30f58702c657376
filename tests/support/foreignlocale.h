// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FOREIGNLOCALE_H
#define FOREIGNLOCALE_H

#include <QByteArray>
#include <QLocale>
#include <QProcessEnvironment>
#include <QString>

// A German desktop while it lives: QLocale() and the C library's printf write a comma as the
// decimal separator and a point between thousands. Files meant for other programs must not change
// under it. Where the system lacks the locale it is built once, with localedef, into a folder of
// the test's own.
class ForeignLocale
{
public:
    ForeignLocale();
    ~ForeignLocale();
    ForeignLocale(const ForeignLocale &) = delete;
    ForeignLocale &operator=(const ForeignLocale &) = delete;

    // False, with the reason, when the C library could not take the locale.
    bool isValid() const { return valid; }
    QString error() const { return why; }

    // For a child process: the system's environment with the German locale.
    static QProcessEnvironment environment();

    static constexpr const char *name = "de_DE.UTF-8";

private:
    QLocale previous;
    QByteArray previousNumeric;
    QString why;
    bool valid = false;
};

#endif // FOREIGNLOCALE_H

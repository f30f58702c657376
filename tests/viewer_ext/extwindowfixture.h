// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef EXTWINDOWFIXTURE_H
#define EXTWINDOWFIXTURE_H

#include <QString>
#include <QStringList>

#include "mainwindow.h"

// viewer_ext's real window, shown, for a test class to derive from beside QObject; the tests
// call openWindow() in init() and closeWindow() in cleanup(). Extra ports of the environment are
// cleared on both sides.
class ExtWindowFixture
{
protected:
    void openWindow();
    void closeWindow();
    QStringList logLines() const;
    template<typename T>
    T *child(const char *name) const
    {
        return window->findChild<T *>(QLatin1String(name));
    }
    // Picks the port in the list and presses connect.
    void connectTo(const QString &port);

    MainWindow *window = nullptr;
};

#endif // EXTWINDOWFIXTURE_H

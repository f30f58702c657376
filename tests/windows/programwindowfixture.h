// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PROGRAMWINDOWFIXTURE_H
#define PROGRAMWINDOWFIXTURE_H

#include <QAbstractButton>
#include <QString>
#include <QStringList>

#include "mainwindow.h"

// The real window of the program under test, for a test class to derive from beside QObject:
// openWindow() shows a new one, closeWindow() deletes it; what the tests read off it by the
// program's own form names.
class ProgramWindowFixture
{
protected:
    void openWindow();
    void closeWindow();

    template<typename T>
    T *child(const QString &name) const
    {
        return window->findChild<T *>(name);
    }
    QAbstractButton *button() const;
    QStringList logLines() const;
    // Log lines that contain the text.
    int linesWith(const QString &text) const;
    // Log lines that tell of a connection made.
    int connectedLines() const;
    // Picks the port, presses connect and waits for the connection's line.
    void connectTo(const QString &port);

    MainWindow *window = nullptr;
};

#endif // PROGRAMWINDOWFIXTURE_H

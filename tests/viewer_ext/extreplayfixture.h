// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef EXTREPLAYFIXTURE_H
#define EXTREPLAYFIXTURE_H

#include <QList>
#include <QScopedPointer>
#include <QString>
#include <QTemporaryDir>

#include "mainwindow.h"

// Real viewer_ext windows for the recording and replay tests, derived from beside QObject: a
// temporary folder for the recordings, and windows shown on demand and all deleted in cleanup.
class ExtReplayFixture
{
public:
    template<typename T>
    static T *child(QWidget *window, const char *name)
    {
        return window->findChild<T *>(QLatin1String(name));
    }
    static QString logText(MainWindow *window);

protected:
    // Call from init() and cleanup().
    void makeFolder();
    void deleteWindows();

    MainWindow *newWindow();
    // Replays the file into the window; true once the replay has finished.
    bool replayAll(MainWindow *window, const QString &file, double speed = 0);

    QScopedPointer<QTemporaryDir> dir;
    QList<MainWindow *> windows;
};

#endif // EXTREPLAYFIXTURE_H

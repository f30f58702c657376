// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef WINDOWACTIONS_H
#define WINDOWACTIONS_H

#include <QObject>
#include <QString>

#include "serial/serialportsettings.h"

class QAbstractButton;
class QAction;
class QMainWindow;

// The menu and keys both windows share: Ctrl+O presses the connect button, F5 the rescan button,
// and Help → About names the program, its version and its line settings. The actions press the
// window's own buttons, so a key does exactly what a click does.
class WindowActions : public QObject
{
    Q_OBJECT

public:
    WindowActions(QMainWindow *window, QAbstractButton *connectButton, QAbstractButton *scanButton,
                  const QString &programName, const QString &lineSettings);

    // "115200 бод, 8N1 (8 бит данных, без чётности, 1 стоповый бит), без управления потоком".
    static QString describeLine(const serialPortSettings_t &line);

    QAction *connectAction() const { return connectToggle; }
    QAction *rescanAction() const { return rescan; }
    QAction *aboutAction() const { return about; }
    QString aboutText() const;
    // The port the window shows; for a network port the About box says that the server sets the line.
    void setPort(const QString &port);

    // Opens the About box without blocking the event loop; the box deletes itself when closed.
    void showAbout();

private:
    QMainWindow *window = nullptr;
    QString programName;
    QString lineSettings;
    QString port;
    QAction *connectToggle = nullptr;
    QAction *rescan = nullptr;
    QAction *about = nullptr;
};

#endif // WINDOWACTIONS_H

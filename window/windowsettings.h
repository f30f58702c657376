// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef WINDOWSETTINGS_H
#define WINDOWSETTINGS_H

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QMainWindow;
class QSplitter;

// What a window remembers between runs, in the settings file of organisation "Vandor" and the
// program's name: its geometry, the splitter, its check boxes and the last port the operator
// connected to. The file is read and written only while it is a regular file of sane size (or
// absent); anything else there (a link, a FIFO, a device) is left alone with one log line. A file
// that does not read as settings, or that ours would push past the size limit, is set aside under
// a stamped name with one line, and fresh settings are written.
class WindowSettings : public QObject
{
    Q_OBJECT

public:
    WindowSettings(QMainWindow *window, const QString &application, QComboBox *portBox, QSplitter *splitter,
                   const QList<QCheckBox *> &checkBoxes);

    // A checkable action remembered too, by its object name; call before restore().
    void rememberAction(QAction *action);

    // Puts everything back; a check box is clicked as the operator would, so its handlers run. The
    // last port is selected only when the list holds it. A restored geometry is kept within the
    // screen's available area.
    void restore();
    // `lastPort` is the port the operator last connected to (empty: keep the remembered one). A
    // failure is told once: at exit on standard error, as the log pane is going away, otherwise
    // with logLine(). False when nothing was saved.
    bool save(const QString &lastPort, bool atExit = true);

    QString fileName() const;

    static constexpr const char *organisation = "Vandor";
    // Larger than this is no file of ours: reading it would cost seconds and memory.
    static constexpr qint64 maxFileBytes = 1 << 20;

signals:
    void logLine(const QString &line);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Empty when the file may be read and written; otherwise why not.
    QString refusal() const;
    void tell(const QString &line, bool atExit);
    // Renames the file out of the way with a time stamp, one line saying why; false when it stays.
    bool setAside(const QString &why, bool atExit);
    void keepOnScreen();

    QMainWindow *window = nullptr;
    QString application;
    QComboBox *portBox = nullptr;
    QSplitter *splitter = nullptr;
    QList<QCheckBox *> checkBoxes;
    QList<QAction *> actions;
    QByteArray splitterState;
    bool leftAlone = false;  // refused once: not touched again in this run
    bool saveFailed = false; // told once
};

#endif // WINDOWSETTINGS_H

// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef WINDOWSHELL_H
#define WINDOWSHELL_H

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <functional>

#include "linkview/statusline.h"
#include "serial/serialportsettings.h"
#include "serial/serialtopbase.h"

class AutoReconnect;
class CaptureControls;
class LinkController;
class LogPane;
class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QCustomPlot;
class QMainWindow;
class QSplitter;
class QTextEdit;
class QWidget;
class RecordingExport;
class ReplayBar;
class ReplotThrottle;
class RunReport;
class StaleView;
class WindowActions;
class WindowSettings;

// What a window hands its shell: the widgets of its form that the shell wires, and the names and
// settings that set the two programs apart.
struct WindowParts
{
    QString program;           // names the remembered settings
    QString title;             // the program's name in the About box
    serialPortSettings_t line; // the fixed line settings, as the About box tells them
    QComboBox *portBox = nullptr;
    int portBoxCharacters = 6; // the box's least width, in characters of a port name
    QAbstractButton *connectButton = nullptr;
    QAbstractButton *scanButton = nullptr;
    QCheckBox *autoReconnectBox = nullptr;
    QTextEdit *log = nullptr;
    int logLineLimit = 20000;
    QColor logBackground; // of the lines the window writes; invalid: the palette's
    QSplitter *logSplitter = nullptr;
    int logHeight = 100;
    QCustomPlot *plot = nullptr;   // its pictures pace the labels and the log too
    QList<QWidget *> liveTexts;    // texts that change with every frame
    QList<QWidget *> readings;     // what shows the data, dimmed when it is old
    QList<QCheckBox *> remembered; // check boxes kept between runs
    StatusLine::Fields statusFields;
    bool statusCountsRecords = false;
};

// The wiring both windows share, owned once: the picture scheduler, the log pane, status line,
// menus and keys, recording controls, the link's life (LinkController), the worker thread of the
// front object, the run report, settings, the port list, the start-up port and replay. The window
// keeps what is its program's own: its decoder's signals, its connect button's looks and its
// plot. GUI thread only.
class WindowShell : public QObject
{
    Q_OBJECT

public:
    WindowShell(QMainWindow *window, const WindowParts &parts);

    // Moves the front object into a worker thread of its own, where `init` starts its worker,
    // wires the link reports every window shows (LinkController), the recording tap and the
    // replay, starts the thread and the run report. Call after the window's own connections to
    // the front object and to the player: the shell's run after them.
    template<typename Top>
    void startLink(Top *top, void (Top::*init)())
    {
        auto *thread = new QThread();
        top->moveToThread(thread);
        connect(thread, &QThread::started, top, init);
        // Freed in their own thread when it ends, which closes the port.
        connect(thread, &QThread::finished, top, &QObject::deleteLater);
        wireLink(top);
        thread->start(QThread::InheritPriority);
        startReport(top);
    }
    // Ends the worker thread (closing the port) and saves the settings; from the window's
    // destructor, before its form goes.
    void close();

    // The port of the last connect request, which the status line names and the settings keep.
    QString currentLinkPort() const;

    void log(const QString &line);
    void refillPorts();
    // The start-up port, chosen in the list or typed in if it is not listed; an empty name
    // leaves the list as it is. Then the connect button is pressed if asked.
    void startWith(const QString &port, bool connectNow);
    void replay(const QString &fileName, double speed);
    // Opens a recording paused at `micros` of its own time.
    void replayAt(const QString &fileName, qint64 micros);
    // The same at a moment as the operator types it (see CaptureTime).
    void replayAt(const QString &fileName, const QString &moment);
    // "Экспорт CSV…": while a recording is open and paused, asks whether to write what the window
    // shows (`exportView`, as always) or the recording, whole or a range, as vandor-decode writes it
    // for `deviceArguments`.
    void exportCsv(const QString &fileName, const QStringList &deviceArguments, const std::function<void()> &exportView);
    // The open recording, whole (empty moments) or from `from` to `to`, into `fileName`; one log line
    // when it is written. False, with a log line, if it could not begin.
    bool exportRecording(const QString &fileName, const QStringList &deviceArguments, const QString &from,
                         const QString &to);
    RecordingExport *recordingExport() const { return recordingCsv; }
    // Puts back what the last run remembered, these actions' states among it, and remembers
    // this run's choices at close().
    void useSettings(const QList<QAction *> &actions);

    ReplotThrottle *pictures() const { return scheduler; }
    LogPane *logPane() const { return pane; }
    StatusLine *status() const { return statusLine; }
    WindowActions *actions() const { return windowActions; }
    LinkController *link() const { return linkController; }
    AutoReconnect *reconnect() const;
    StaleView *staleView() const;
    CaptureControls *capture() const { return captureControls; }
    ReplayBar *replayBar() const { return bar; }
    // Null unless the run report was asked for.
    RunReport *report() const { return runReport; }

private:
    void wireLink(SerialTopBase *top);
    void startReport(SerialTopBase *top);

    QMainWindow *window = nullptr;
    WindowParts parts;
    // Lives in the worker thread; only handed to WorkerThread::stop from here.
    SerialTopBase *top = nullptr;
    ReplotThrottle *scheduler = nullptr;
    LogPane *pane = nullptr;
    StatusLine *statusLine = nullptr;
    WindowActions *windowActions = nullptr;
    LinkController *linkController = nullptr;
    CaptureControls *captureControls = nullptr;
    ReplayBar *bar = nullptr;
    RecordingExport *recordingCsv = nullptr;
    RunReport *runReport = nullptr;
    WindowSettings *settings = nullptr;
};

#endif // WINDOWSHELL_H

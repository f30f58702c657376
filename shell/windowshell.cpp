/*
 * Builds the helpers around a main window's widgets and joins them to one link object. The
 * constructor makes the log, status line, reconnecting and capture helpers, and wireLink() then
 * connects the link's signals to them. Lines from the server report, the reconnecting, the
 * captures and the settings all pass through log() into the log pane. close() ends the link's
 * thread first and saves the settings after it.
 */
#include "windowshell.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QMainWindow>
#include <QSplitter>
#include <QStatusBar>

#include "autoreconnect.h"
#include "capturecontrols.h"
#include "captureplayer.h"
#include "linkmessages.h"
#include "livetext.h"
#include "logpane.h"
#include "portbox.h"
#include "portlock.h"
#include "replotthrottle.h"
#include "runreport.h"
#include "staleview.h"
#include "windowactions.h"
#include "windowsettings.h"
#include "workerthread.h"

WindowShell::WindowShell(QMainWindow *window, const WindowParts &parts)
    : QObject(window)
    , window(window)
    , parts(parts)
{
    for (QWidget *widget : parts.liveTexts)
        LiveText::prepare(widget);
    // One scheduler serves the log pane and, later, the run report.
    scheduler = new ReplotThrottle(parts.plot, this);
    pane = new LogPane(parts.log, parts.logLineLimit, scheduler, this);
    pane->setBackground(parts.logBackground);

    PortBox::setUp(parts.portBox, parts.portBoxCharacters);
    parts.logSplitter->setStretchFactor(0, 1);
    parts.logSplitter->setStretchFactor(1, 0);
    // The log starts as high as it always was; the splitter gives any other height to the top.
    parts.logSplitter->setSizes({1, parts.logHeight});
    PortBox::fill(parts.portBox);

    statusLine = new StatusLine(window->statusBar(), parts.statusFields, parts.statusCountsRecords);

    windowActions = new WindowActions(window, parts.connectButton, parts.scanButton, parts.title,
                                      WindowActions::describeLine(parts.line));
    // The About box tells a network port's line settings apart from the fixed ones.
    windowActions->setPort(parts.portBox->currentText());
    // The box was filled before this connection existed, which is why its present text is handed
    // over by the call above.
    connect(parts.portBox, &QComboBox::currentTextChanged, windowActions, &WindowActions::setPort);

    autoReconnect = new AutoReconnect(parts.autoReconnectBox, this);
    connect(autoReconnect, &AutoReconnect::message, this, &WindowShell::log);
    // Before the window's own reaction, which sets its connect button.
    connect(autoReconnect, &AutoReconnect::gaveUp, statusLine, &StatusLine::setDisconnected);

    stale = new StaleView(parts.readings, this);

    captureControls = new CaptureControls(window, statusLine);
    connect(captureControls, &CaptureControls::logLine, this, &WindowShell::log);
}

// Qt runs the slots of a signal in the order they were connected, so the window must make its own
// connections to these signals before it calls this.
void WindowShell::wireLink(SerialTopBase *front)
{
    top = front;
    // The context object matters: a signal emitted in the link's thread is queued to the window's
    // thread, where widgets may be touched.
    connect(front, &SerialTopBase::serverLineSettings, this,
            [this](const QString &port, qint32 baud, int data, int parity, int stop) {
                log(LinkMessages::serverLine(port, baud, data, parity, stop));
            });
    // The lambda captures the shell, so linkPort is read when the signal arrives and not when the
    // connection is made.
    connect(front, &SerialTopBase::connectedChanged, this,
            [this](bool state) { statusLine->setConnected(state, linkPort); });
    connect(front, &SerialTopBase::linkLost, statusLine,
            [this](const QString &, const QString &reason) { statusLine->setLost(reason); });
    autoReconnect->setLink(front);

    // After the window's slots, which set the button the lock follows.
    auto *lock = new PortLock(parts.portBox, parts.scanButton, parts.connectButton, this);
    connect(front, &SerialTopBase::connectedChanged, lock, &PortLock::update);
    connect(autoReconnect, &AutoReconnect::gaveUp, lock, &PortLock::update);
    connect(front, &SerialTopBase::connectedChanged, stale, &StaleView::setLinked);
    connect(front, &SerialTopBase::linkLost, stale, &StaleView::linkEnded);

    captureControls->setLinkObject(front);
}

void WindowShell::startReport(SerialTopBase *front)
{
    // A null from create() means that there is no report, and the arrivals are then not watched.
    runReport = RunReport::create(scheduler, this);
    if (runReport)
        runReport->watchArrivals(front);
}

void WindowShell::close()
{
    // Stop the worker thread before anything it reports to goes away; its objects are deleted
    // on the way out of the thread.
    if (top) {
        // stop() takes the thread away, so `top` is cleared after it; a second close() then skips
        // this part and only saves the settings again.
        WorkerThread::stop(top);
        top = nullptr;
    }
    if (settings)
        settings->save(linkPort);
}

void WindowShell::log(const QString &line)
{
    pane->appendLine(line);
}

void WindowShell::refillPorts()
{
    // This drops the current choice along with the list; what is selected afterwards depends on
    // the fill.
    parts.portBox->clear();
    PortBox::fill(parts.portBox);
}

void WindowShell::startWith(const QString &port, bool connectNow)
{
    QComboBox *box = parts.portBox;
    // An empty port leaves the box as it is. A port in the list is selected by its index, and one
    // that is not listed is entered as text.
    if (!port.isEmpty()) {
        const int index = box->findText(port);
        if (index >= 0)
            box->setCurrentIndex(index);
        else
            box->setCurrentText(port);
    }
    // The click comes after the port is set, so it connects to the right one. On a button already
    // checked it would toggle the connection off.
    if (connectNow && !parts.connectButton->isChecked())
        parts.connectButton->click();
}

void WindowShell::replay(const QString &fileName, double speed)
{
    captureControls->setReplaySpeed(speed);
    captureControls->player()->start(fileName, speed);
}

void WindowShell::useSettings(const QList<QAction *> &actions)
{
    // A second call is ignored, so the settings object and its log connection are made once.
    if (settings)
        return;
    settings = new WindowSettings(window, parts.program, parts.portBox, parts.logSplitter, parts.remembered);
    connect(settings, &WindowSettings::logLine, this, &WindowShell::log);
    for (QAction *action : actions)
        settings->rememberAction(action);
    // Restoring comes last: the actions must be registered by then, and a line logged meanwhile
    // already reaches the log.
    settings->restore();
}

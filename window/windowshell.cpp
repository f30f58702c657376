// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/windowshell.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QMainWindow>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>

#include "capture/captureplayer.h"
#include "capture/capturereader.h"
#include "capture/capturerecorder.h"
#include "capture/capturetime.h"
#include "files/csvwriter.h"
#include "linkview/capturecontrols.h"
#include "linkview/linkcontroller.h"
#include "linkview/portbox.h"
#include "linkview/recordingexport.h"
#include "linkview/replaybar.h"
#include "linkview/replayexportdialog.h"
#include "log/logpane.h"
#include "pacing/livetext.h"
#include "pacing/runreport.h"
#include "plot/replotthrottle.h"
#include "window/windowactions.h"
#include "window/windowsettings.h"
#include "window/workerthread.h"

WindowShell::WindowShell(QMainWindow *window, const WindowParts &parts)
    : QObject(window)
    , window(window)
    , parts(parts)
{
    for (QWidget *widget : parts.liveTexts)
        LiveText::prepare(widget);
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
    connect(parts.portBox, &QComboBox::currentTextChanged, windowActions, &WindowActions::setPort);

    captureControls = new CaptureControls(window, statusLine);
    connect(captureControls, &CaptureControls::logLine, this, &WindowShell::log);

    // The open recording's bar, under the window's contents, shown while a recording is open.
    bar = new ReplayBar(captureControls, window);
    auto *barHost = new QToolBar(tr("Запись"), window);
    barHost->setObjectName(QStringLiteral("toolBar_replay"));
    barHost->setMovable(false);
    barHost->setFloatable(false);
    barHost->toggleViewAction()->setVisible(false);
    barHost->addWidget(bar);
    window->addToolBar(Qt::BottomToolBarArea, barHost);
    barHost->hide();
    connect(bar, &ReplayBar::wanted, barHost, &QToolBar::setVisible);
    connect(bar, &ReplayBar::logLine, this, &WindowShell::log);
    recordingCsv = new RecordingExport(this);
    connect(recordingCsv, &RecordingExport::logLine, this, &WindowShell::log);

    linkController = new LinkController(
            {parts.connectButton, parts.portBox, parts.scanButton, parts.autoReconnectBox, parts.readings}, statusLine,
            pane, captureControls, this);
}

QString WindowShell::currentLinkPort() const
{
    return linkController->port();
}

AutoReconnect *WindowShell::reconnect() const
{
    return linkController->reconnect();
}

StaleView *WindowShell::staleView() const
{
    return linkController->staleView();
}

void WindowShell::wireLink(SerialTopBase *front)
{
    top = front;
    linkController->attach(front);

    // The recording is tapped where the chunks arrive, in the link's thread.
    CaptureRecorder *recorder = captureControls->recorder();
    connect(recorder, &CaptureRecorder::recordingChanged, front, &SerialTopBase::SetRecording);
    connect(front, &SerialTopBase::rxChunk, recorder, &CaptureRecorder::record);
    // A replay is a source of the link like a port: its chunks go the same road, one at a time,
    // so that what is decoded from one is shown before the next is sent and the replay's clock
    // is the recorded time of the chunk being handled. After the window's own handler of the
    // start, which disconnects a live link.
    CapturePlayer *player = captureControls->player();
    player->setNeedsAcknowledge(true);
    connect(player, &CapturePlayer::aboutToStart, front, &SerialTopBase::StartReplay);
    connect(player, &CapturePlayer::chunk, front, &SerialTopBase::ReplayRx);
    connect(front, &SerialTopBase::replayChunkDone, player, &CapturePlayer::acknowledge);
    // The window stands at a seek's target once the link reported what its chunks changed.
    connect(player, &CapturePlayer::positioned, front, &SerialTopBase::ReplayPositioned);
    // What the chunks up to the moment changed is shown before the bar says the window stands there.
    connect(front, &SerialTopBase::replayPositioned, scheduler, &ReplotThrottle::showPending);
    connect(front, &SerialTopBase::replayPositioned, bar, &ReplayBar::showPositioned);
}

void WindowShell::startReport(SerialTopBase *front)
{
    runReport = RunReport::create(scheduler, this);
    if (runReport)
        runReport->watchArrivals(front);
}

void WindowShell::close()
{
    // Stop the worker thread before anything it reports to goes away; its objects are deleted
    // on the way out of the thread.
    if (top) {
        WorkerThread::stop(top);
        top = nullptr;
    }
    if (settings)
        settings->save(linkController->port());
}

void WindowShell::log(const QString &line)
{
    pane->appendLine(line);
}

void WindowShell::refillPorts()
{
    parts.portBox->clear();
    PortBox::fill(parts.portBox);
}

void WindowShell::startWith(const QString &port, bool connectNow)
{
    QComboBox *box = parts.portBox;
    if (!port.isEmpty()) {
        const int index = box->findText(port);
        if (index >= 0)
            box->setCurrentIndex(index);
        else
            box->setCurrentText(port);
    }
    if (connectNow && !parts.connectButton->isChecked())
        parts.connectButton->click();
}

void WindowShell::replay(const QString &fileName, double speed)
{
    captureControls->setReplaySpeed(speed);
    captureControls->player()->start(fileName, speed);
}

void WindowShell::replayAt(const QString &fileName, qint64 micros)
{
    captureControls->player()->startAt(fileName, micros, captureControls->replaySpeed());
}

void WindowShell::replayAt(const QString &fileName, const QString &moment)
{
    // Times of day and dates count from the recording's own start.
    CaptureReader header;
    const qint64 startMs = header.open(fileName) ? header.startMsecsSinceEpoch() : 0;
    header.close();
    qint64 micros = 0;
    CaptureTime::parse(moment, startMs, &micros);
    replayAt(fileName, micros);
}

void WindowShell::exportCsv(const QString &fileName, const QStringList &deviceArguments,
                            const std::function<void()> &exportView)
{
    CapturePlayer *player = captureControls->player();
    if (!player->isOpen() || (player->isPlaying() && !player->isPaused())) {
        exportView();
        return;
    }
    // A minute around the position is offered, as the CSV writes its times.
    const qint64 at = player->startMsecsSinceEpoch() + player->positionMicros() / 1000;
    ReplayExportDialog dialog(CsvWriter::isoTime(at - 30000), CsvWriter::isoTime(at + 30000), window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    switch (dialog.choice()) {
    case ReplayExportDialog::View:
        exportView();
        break;
    case ReplayExportDialog::Whole:
        exportRecording(fileName, deviceArguments, QString(), QString());
        break;
    case ReplayExportDialog::Range:
        exportRecording(fileName, deviceArguments, dialog.from(), dialog.to());
        break;
    }
}

bool WindowShell::exportRecording(const QString &fileName, const QStringList &deviceArguments, const QString &from,
                                  const QString &to)
{
    CapturePlayer *player = captureControls->player();
    if (!player->isOpen()) {
        log(tr("Ошибка: CSV не сохранён: %1: запись не открыта").arg(fileName));
        return false;
    }
    return recordingCsv->start(player->fileName(), deviceArguments, from, to, fileName);
}

void WindowShell::useSettings(const QList<QAction *> &actions)
{
    if (settings)
        return;
    settings = new WindowSettings(window, parts.program, parts.portBox, parts.logSplitter, parts.remembered);
    connect(settings, &WindowSettings::logLine, this, &WindowShell::log);
    for (QAction *action : actions)
        settings->rememberAction(action);
    settings->restore();
}

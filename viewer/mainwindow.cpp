// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/mainwindow.h"
#include "ui_mainwindow.h"

#include <QComboBox>
#include <QFileInfo>

#include <algorithm>

#include "capture/captureplayer.h"
#include "linkview/autoreconnect.h"
#include "linkview/capturecontrols.h"
#include "linkview/linkcontroller.h"
#include "linkview/staleview.h"
#include "linkview/statusline.h"
#include "pacing/pacedupdate.h"
#include "pacing/runreport.h"
#include "pacing/steadylabel.h"
#include "plot/plotcontrol.h"
#include "plot/plotwidget.h"
#include "plot/replotthrottle.h"
#include "serial/linesettings.h"
#include "serial/linkmessages.h"
#include "serial/logline.h"
#include "viewer/heightfeed.h"
#include "viewer/heightplot.h"
#include "viewer/heightscanner.h"
#include "viewer/rxlamp.h"
#include "viewer/serialtop.h"
#include "window/language.h"
#include "window/plotmenu.h"
#include "window/screenfit.h"
#include "window/windowshell.h"

static void initResources()
{
    // The resources are linked from a static library; this keeps them in the program.
    Q_INIT_RESOURCE(viewer);
}

static void initTranslations()
{
    Q_INIT_RESOURCE(viewer_i18n);
}

bool MainWindow::useLanguage(const QString &language)
{
    initTranslations();
    return Language::install(language, {QStringLiteral("viewer"), QStringLiteral("shared")});
}

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    initResources();
    ui->setupUi(this);

    WindowParts parts;
    parts.program = QStringLiteral("viewer");
    parts.title = QStringLiteral("Vandor Viewer");
    parts.line = LineSettings::height(QString());
    parts.portBox = ui->comboBox_list_port;
    // Wide enough to tell two by-id links apart by their ends.
    parts.portBoxCharacters = 26;
    parts.connectButton = ui->pushButton_connect_to_rs485;
    parts.scanButton = ui->toolButton_scan_port_rs485;
    parts.autoReconnectBox = ui->checkBox_autoReconnect;
    parts.log = ui->textEdit_log;
    parts.logLineLimit = logLineLimit;
    parts.logSplitter = ui->splitter_log;
    parts.logHeight = logHeight;
    parts.plot = ui->widget_plotter;
    parts.liveTexts = {ui->label_distance};
    parts.readings = {ui->label_distance, ui->radioButton_rx_byte_status};
    parts.remembered = {ui->checkBox_LogRxByte_rs485, ui->checkBox_autoReconnect};
    parts.statusFields = StatusLine::Resyncs;
    parts.statusCountsRecords = true;
    shell = new WindowShell(this, parts);
    scheduler = shell->pictures();

    serialTop = new SerialTop();
    connect(serialTop, &SerialTop::connectedChanged, this, &MainWindow::on_connectedChange);
    // Each chunk's arrival, stamped in the link's thread just before the chunk itself: the pause
    // that closes a record is measured where the bytes arrived, as the recording keeps it, not
    // where the window got round to them.
    connect(serialTop, &SerialTop::chunkArrived, this,
            [this](qint64 firstReadNs, int) { arrivalMicros = firstReadNs / 1000; });
    connect(serialTop, &SerialTop::logRx, this, &MainWindow::on_logRx);
    connect(serialTop, &SerialTop::sourceSwitched, this, &MainWindow::turnToSource);
    connect(serialTop, &SerialTop::replayStarted, this, &MainWindow::startReplayMode);
    connect(serialTop, &SerialTop::modemLinesMissing, this, &MainWindow::tellModemLinesMissing);

    LinkController::Front front;
    front.open = [this](const QString &port) { requestConnect(port); };
    front.reopen = front.open;
    front.close = [this] { serialTop->disconnectFromDevice(); };
    front.showButton = [this](bool connected) {
        // setChecked does not emit clicked, so this sends no request.
        ui->pushButton_connect_to_rs485->setChecked(connected);
        ui->pushButton_connect_to_rs485->setText(connected ? tr("Отключить") : tr("Подключить"));
    };
    front.tellState = [this](bool connected) {
        const QString port = ui->comboBox_list_port->currentText();
        if (connected) {
            on_appendLog(tr("Connected to ") + port);
        } else {
            on_appendLog(tr("Disconnected of ") + port);
            on_appendLog(tr("Устройство отключено"));
        }
    };
    front.refuseEmptyPort = true;
    shell->link()->setFront(front);

    CapturePlayer *player = shell->capture()->player();
    connect(player, &CapturePlayer::finished, this, &MainWindow::endReplay);
    player->setScanner([] { return std::make_unique<HeightScanner>(); });
    player->setStartChooser(&MainWindow::seekStart);

    shell->startLink(serialTop, &SerialTop::init);

    session = new HeightSession(sweepPoints, this);
    connect(session, &HeightSession::heightAfterPause, this, &MainWindow::takeHeightAfterPause);
    connect(session, &HeightSession::resyncReport, this, &MainWindow::tellResyncs);

    setupPlot();

    rxLamp = new RxLamp(ui->radioButton_rx_byte_status, this);

    if (RunReport *report = shell->report()) {
        connect(serialTop, &SerialTop::logRx, report, [this, report] {
            report->setCounts(session->counters().bytes, session->counters().frames);
            report->handled();
        });
        // The last record of a burst is confirmed by the pause after it, with no chunk to follow.
        connect(session, &HeightSession::heightAfterPause, report, [this, report] {
            report->setCounts(session->counters().bytes, session->counters().frames);
        });
    }
    ScreenFit::install(this);
}

MainWindow::~MainWindow()
{
    shell->close();
    delete ui;
}

void MainWindow::on_connectedChange(bool state)
{
    shell->link()->showState(state);
}

void MainWindow::tellModemLinesMissing(QString port)
{
    // Said at the operator's connect already.
    if (shell->reconnect()->retrying())
        return;
    on_appendLog(LinkMessages::noModemLines(port));
}

void MainWindow::on_pushButton_connect_to_rs485_clicked(bool checked)
{
    shell->link()->request(checked);
}

void MainWindow::requestConnect(const QString &port)
{
    serialPortSettings_t line = LineSettings::height(port);
    serialTop->connectToDevice(&line);
}

void MainWindow::useSettings()
{
    shell->useSettings({heightPlot->plotControls()->followAction()});
}

void MainWindow::showAtStart(bool receivedBytes)
{
    if (receivedBytes && !ui->checkBox_LogRxByte_rs485->isChecked())
        ui->checkBox_LogRxByte_rs485->click();
}

void MainWindow::on_logRx(QByteArray data)
{
    if (data.isEmpty())
        return;
    // A replayed chunk carries its recorded time, so that a pause in the recording closes a
    // record as it did live, however fast the replay runs.
    takeChunk(data, replaying ? shell->capture()->player()->chunkMicros() : arrivalMicros);
}

void MainWindow::turnToSource()
{
    // A record begun by the source before would be completed by unrelated bytes.
    session->forgetPartialRecord();
}

void MainWindow::startReplayMode()
{
    // The recording is shown from its start: a new sweep, a decoder without a partial record.
    ResetDecoding();
    session->setPauseTimer(false);
    // Records are stamped with the recorded times.
    CapturePlayer *player = shell->capture()->player();
    session->followReplay([player] { return player->clock(); });
    replaying = true;
    shell->status()->setCounters(session->counters());
    shell->status()->setReplaying(QFileInfo(shell->capture()->player()->fileName()).fileName());
    if (const CaptureIndex::Checkpoint *from = shell->capture()->player()->startPoint()) {
        // A seek: the decoder stands where it stood there, the sweep goes on at its record, and
        // the counts include what came before.
        session->startWithin(HeightScanner::fromBytes(from->state), int(from->counts.frames % sweepPoints));
        LinkCounters before;
        before.bytes = from->counts.bytes;
        before.frames = from->counts.frames;
        before.resyncs = from->counts.resyncs;
        shell->status()->countFrom(before);
    }
}

int MainWindow::seekStart(const CaptureIndex &index, qint64 target)
{
    // From the start of the sweep before the current one: both are shown whole.
    const QVector<CaptureIndex::Checkpoint> &places = index.checkpoints();
    const qint64 records = places.at(index.checkpointBefore(target + 1)).counts.frames;
    const qint64 previousSweep = ((records - 1) / sweepPoints - 1) * sweepPoints;
    if (previousSweep <= 0)
        return 0;
    const auto it = std::partition_point(places.cbegin(), places.cend(), [previousSweep](const CaptureIndex::Checkpoint &c) {
        return c.counts.frames <= previousSweep;
    });
    return qMax(0, int(it - places.cbegin()) - 1);
}

void MainWindow::endReplay()
{
    session->flush();
    session->setPauseTimer(true);
    session->useLiveClock();
    replaying = false;
    shell->status()->setCounters(session->counters());
    shell->status()->setReplayEnded();
}

void MainWindow::takeChunk(const QByteArray &data, qint64 arrivalMicros)
{
    rxLamp->light();

    const QVector<HeightSession::Height> completed = session->take(data, arrivalMicros);
    if (!completed.isEmpty()) {
        shell->staleView()->frame();
        for (const HeightSession::Height &height : completed)
            showHeight(height);
    }
    shell->status()->setCounters(session->counters());

    if (ui->checkBox_LogRxByte_rs485->isChecked())
        on_appendLog(LogLine::rxBytes(data));
}

void MainWindow::takeHeightAfterPause(HeightSession::Height height)
{
    shell->staleView()->frameAfterPause();
    showHeight(height);
    shell->status()->setCounters(session->counters());
}

void MainWindow::showHeight(const HeightSession::Height &height)
{
    heightPlot->showHeight(height.key, height.metres, height.sweepEnded);
    // The label shows the last height before each picture; a burst of records is read as one.
    shownHeight = height.metres;
    heightShown->mark();
}

void MainWindow::tellResyncs(int recent, qint64 total)
{
    on_appendLog(tr("Потеряна граница записей высоты, поиск заново: %1 раз(а), всего %2").arg(recent).arg(total));
}

void MainWindow::ResetDecoding()
{
    session->reset();
    heightPlot->reset();
}

void MainWindow::setupPlot()
{
    PlotWidget *plot = ui->widget_plotter;
    heightShown = new PacedUpdate(
            scheduler,
            [this] {
                SteadyLabel::setText(ui->label_distance,
                                     tr("Высота: %1 м").arg(QString::number(double(shownHeight), 'f', 2)));
            },
            this);
    heightPlot = new HeightPlot(plot, scheduler, session->sweeps(), this);
    connect(heightPlot, &HeightPlot::logLine, this, &MainWindow::on_appendLog);
    new PlotMenu(
            plot, heightPlot->plotControls(), QStringLiteral("heights.csv"),
            [this](const QString &name) {
                shell->exportCsv(name, {QStringLiteral("--device"), QStringLiteral("viewer")}, [this, name] { ExportCsv(name); });
            }, this);
}

bool MainWindow::ExportCsv(const QString &fileName)
{
    const SweepCsv::Outcome outcome = SweepCsv::write(fileName, session->sweeps().previousSweep(), session->sweeps().currentSweep());
    on_appendLog(outcome.report);
    return outcome.ok;
}

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>

#include "autoreconnect.h"
#include "capturecontrols.h"
#include "captureplayer.h"
#include "capturerecorder.h"
#include "heightfeed.h"
#include "heightplot.h"
#include "language.h"
#include "linesettings.h"
#include "linkmessages.h"
#include "logline.h"
#include "pacedupdate.h"
#include "plotcontrol.h"
#include "plotmenu.h"
#include "plotwidget.h"
#include "replotthrottle.h"
#include "runreport.h"
#include "rxlamp.h"
#include "screenfit.h"
#include "serialtop.h"
#include "staleview.h"
#include "statusline.h"
#include "steadylabel.h"
#include "windowshell.h"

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
    throttle = shell->pictures();

    serialTop = new SerialTop();
    connect(serialTop, &SerialTop::connectedChanged, this, &MainWindow::on_connectedChange);
    connect(serialTop, &SerialTop::logRx, this, &MainWindow::on_logRx);
    connect(serialTop, &SerialTop::disconnectDone, this, [this] {
        if (--disconnectsAhead == 0)
            linkOutdated = false;
    });
    // A failed open and a lost link are told once each, with the reason, in the window's language.
    connect(serialTop, &SerialTop::openFailed, this, &MainWindow::tellOpenFailure);
    connect(serialTop, &SerialTop::linkLost, this, &MainWindow::tellLinkLost);
    connect(serialTop, &SerialTop::modemLinesMissing, this, &MainWindow::tellModemLinesMissing);

    AutoReconnect *autoReconnect = shell->reconnect();
    connect(autoReconnect, &AutoReconnect::retry, this, &MainWindow::requestConnect);
    connect(autoReconnect, &AutoReconnect::gaveUp, this, &MainWindow::showDisconnected);

    shell->startLink(serialTop, &SerialTop::init);

    setupPlot();

    heightDecoder = new HeightFeed(this);
    connect(heightDecoder, &HeightFeed::heightDecoded, this, &MainWindow::takeHeight);
    connect(heightDecoder, &HeightFeed::resyncReport, this, &MainWindow::tellResyncs);

    rxLamp = new RxLamp(ui->radioButton_rx_byte_status, this);

    CapturePlayer *player = shell->capture()->player();
    connect(player, &CapturePlayer::aboutToStart, this, &MainWindow::prepareReplay);
    connect(player, &CapturePlayer::chunk, this, &MainWindow::replayChunk);
    connect(player, &CapturePlayer::finished, this, &MainWindow::endReplay);

    if (RunReport *report = shell->report()) {
        connect(serialTop, &SerialTop::logRx, report, [this, report] {
            report->setCounts(counters.bytes, counters.frames);
            report->handled();
        });
        // The last record of a burst is confirmed by the pause after it, with no chunk to follow.
        connect(heightDecoder, &HeightFeed::heightDecoded, report,
                [this, report] { report->setCounts(counters.bytes, counters.frames); });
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
    if (shell->reconnect()->retrying()) {
        // The lost port is back: one line says so. A closed port while retrying was told already.
        if (state)
            shell->reconnect()->connected();
        return;
    }
    const QString port = ui->comboBox_list_port->currentText();
    if (state) {
        on_appendLog(tr("Connected to ") + port);
        // A late report of an earlier disconnect may have reset the button; this is the newest.
        ui->pushButton_connect_to_rs485->setChecked(true);
        ui->pushButton_connect_to_rs485->setText(tr("Отключить"));
    } else {
        on_appendLog(tr("Disconnected of ") + port);
        on_appendLog(tr("Устройство отключено"));
        showDisconnected();
    }
}

void MainWindow::showDisconnected()
{
    // setChecked does not emit clicked, so this sends no request.
    ui->pushButton_connect_to_rs485->setChecked(false);
    ui->pushButton_connect_to_rs485->setText(tr("Подключить"));
}

void MainWindow::tellLinkLost(QString port, QString reason)
{
    on_appendLog(LinkMessages::lost(port, reason));
    shell->reconnect()->linkLost(port);
}

void MainWindow::tellOpenFailure(QString port, int kind, QString detail)
{
    // A retry that finds the port still missing is no news.
    if (shell->reconnect()->retrying())
        return;
    on_appendLog(LinkMessages::openFailureLine(port, kind, detail));
    showDisconnected();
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
    // Whatever the operator asks for now replaces the automatic retries.
    shell->reconnect()->stop();
    // The link and a replay do not feed the decoder together.
    if (checked)
        shell->capture()->player()->stop();
    if (!checked) {
        shell->status()->setDisconnected();
        ++disconnectsAhead;
        serialTop->disconnectFromDevice();
        ui->pushButton_connect_to_rs485->setText(tr("Подключить"));
        return;
    }

    const QString port = ui->comboBox_list_port->currentText();
    if (port.isEmpty()) {
        on_appendLog(tr("Нет доступных COM портов"));
        // Nothing was requested, so the button must not look connected.
        ui->pushButton_connect_to_rs485->setChecked(false);
        return;
    }

    requestConnect(port);
    ui->pushButton_connect_to_rs485->setText(tr("Отключить"));
}

void MainWindow::requestConnect(const QString &port)
{
    // A record begun on an earlier connection would be completed by unrelated bytes.
    heightDecoder->reset();

    serialPortSettings_t line = LineSettings::height(port);
    shell->setLinkPort(port);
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
    const qint64 stamp = CaptureRecorder::stamp();
    if (linkOutdated) {
        // Received all the same: a recording keeps them, the replay's decoding does not.
        shell->capture()->recorder()->record(data, stamp);
        return;
    }
    // A chunk that comes a pause after the last one closes the record before it even if the
    // pause timer has not had its turn yet; a replay applies the same rule to the recorded times.
    if (lastRxStamp >= 0 && stamp - lastRxStamp >= qint64(HeightDecoder::settleMs) * 1000)
        heightDecoder->flush();
    lastRxStamp = stamp;
    shell->capture()->recorder()->record(data, stamp);
    handleRx(data);
}

void MainWindow::prepareReplay()
{
    if (ui->pushButton_connect_to_rs485->isChecked())
        ui->pushButton_connect_to_rs485->click();
    linkOutdated = disconnectsAhead > 0;
    // The recording is shown from its start: a new sweep, a decoder without a partial record.
    ResetDecoding();
    heightDecoder->setPauseTimer(false);
    replaying = true;
    shell->status()->setCounters(counters);
    shell->status()->setReplaying(QFileInfo(shell->capture()->player()->fileName()).fileName());
}

void MainWindow::replayChunk(QByteArray data, qint64 gapMicros)
{
    // A pause in the recording closes a record as it did live, however fast the replay runs.
    if (gapMicros >= qint64(HeightDecoder::settleMs) * 1000)
        heightDecoder->flush();
    handleRx(data);
}

void MainWindow::endReplay()
{
    heightDecoder->flush();
    heightDecoder->setPauseTimer(true);
    replaying = false;
    shell->status()->setCounters(counters);
    shell->status()->setReplayEnded();
}

void MainWindow::handleRx(const QByteArray &data)
{
    rxLamp->light();

    counters.bytes += data.size();
    feeding = true;
    heightDecoder->feed(data);
    feeding = false;
    counters.resyncs = heightDecoder->resyncs();
    shell->status()->setCounters(counters);

    if (ui->checkBox_LogRxByte_rs485->isChecked())
        on_appendLog(LogLine::rxBytes(data));
}

void MainWindow::takeHeight(float metres)
{
    ++counters.frames;
    if (feeding)
        shell->staleView()->frame();
    else
        shell->staleView()->frameAfterPause();
    // A replayed record carries the time it was received at.
    heightPlot->addHeight(metres,
                          replaying ? shell->capture()->player()->clock() : QDateTime::currentMSecsSinceEpoch());
    // The label shows the last height before each picture; a burst of records is read as one.
    shownHeight = metres;
    heightShown->mark();
    // A record closed by a pause arrives outside on_logRx, which counts the others.
    if (!feeding)
        shell->status()->setCounters(counters);
}

void MainWindow::tellResyncs(int recent, qint64 total)
{
    on_appendLog(tr("Потеряна граница записей высоты, поиск заново: %1 раз(а), всего %2").arg(recent).arg(total));
}

void MainWindow::ResetDecoding()
{
    heightDecoder->reset();
    heightPlot->reset();
}

void MainWindow::setupPlot()
{
    PlotWidget *plot = ui->widget_plotter;
    heightShown = new PacedUpdate(
            throttle,
            [this] {
                SteadyLabel::setText(ui->label_distance,
                                     tr("Высота: %1 м").arg(QString::number(double(shownHeight), 'f', 2)));
            },
            this);
    heightPlot = new HeightPlot(plot, throttle, sweeps, this);
    connect(heightPlot, &HeightPlot::logLine, this, &MainWindow::on_appendLog);
    new PlotMenu(
            plot, heightPlot->plotControls(), QStringLiteral("heights.csv"),
            [this](const QString &name) { ExportCsv(name); }, this);
}

bool MainWindow::ExportCsv(const QString &fileName)
{
    const SweepCsv::Outcome outcome = SweepCsv::write(fileName, sweeps.previousSweep(), sweeps.currentSweep());
    on_appendLog(outcome.report);
    return outcome.ok;
}

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QScrollBar>
#include <QSplitter>
#include <QThread>

#include "autoreconnect.h"
#include "capturecontrols.h"
#include "captureplayer.h"
#include "capturerecorder.h"
#include "heightfeed.h"
#include "heightplot.h"
#include "linesettings.h"
#include "linkmessages.h"
#include "livetext.h"
#include "logbatch.h"
#include "loglimit.h"
#include "logline.h"
#include "pacedupdate.h"
#include "plotcontrol.h"
#include "plotwidget.h"
#include "portbox.h"
#include "portlock.h"
#include "runreport.h"
#include "rxlamp.h"
#include "screenfit.h"
#include "replotthrottle.h"
#include "language.h"
#include "serialtop.h"
#include "staleview.h"
#include "statusline.h"
#include "steadylabel.h"
#include "windowactions.h"
#include "windowsettings.h"
#include "workerthread.h"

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
    return Language::install(language, {QStringLiteral("viewer"), QStringLiteral("uikit")});
}

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    initResources();
    ui->setupUi(this);
    LiveText::prepare(ui->label_distance);
    LiveText::prepare(ui->textEdit_log);
    // Oldest lines go first, so a byte dump cannot eat the memory.
    new LogLimit(ui->textEdit_log, logLineLimit, this);
    // Wide enough to tell two by-id links apart by their ends.
    PortBox::setUp(ui->comboBox_list_port, 26);
    ui->splitter_log->setStretchFactor(0, 1);
    ui->splitter_log->setStretchFactor(1, 0);
    // The log starts as high as it always was; the splitter gives any other height to the plot.
    ui->splitter_log->setSizes({1, logHeight});

    auto *thread = new QThread();
    serialTop = new SerialTop();
    serialTop->moveToThread(thread);

    PortBox::fill(ui->comboBox_list_port);

    connect(thread, &QThread::started, serialTop, &SerialTop::init);
    // Freed in their own thread when it ends, which closes the port.
    connect(thread, &QThread::finished, serialTop, &QObject::deleteLater);
    connect(serialTop, &SerialTop::connectedChanged, this, &MainWindow::on_connectedChange);
    connect(serialTop, &SerialTop::logRx, this, &MainWindow::on_logRx);
    connect(serialTop, &SerialTop::disconnectDone, this, [this] {
        if (--disconnectsAhead == 0)
            linkOutdated = false;
    });
    // A failed open and a lost link are told once each, with the reason, in the window's language.
    connect(serialTop, &SerialTop::openFailed, this, &MainWindow::on_openFailed);
    connect(serialTop, &SerialTop::linkLost, this, &MainWindow::on_linkLost);
    connect(serialTop, &SerialTop::modemLinesMissing, this, &MainWindow::on_modemLinesMissing);
    connect(serialTop, &SerialTop::serverLineSettings, this,
            [this](const QString &port, qint32 baud, int data, int parity, int stop) {
                on_appendLog(LinkMessages::serverLine(port, baud, data, parity, stop));
            });

    statusLine = new StatusLine(statusBar(), StatusLine::Resyncs, true);
    connect(serialTop, &SerialTop::connectedChanged, this,
            [this](bool state) { statusLine->setConnected(state, linkPort); });
    connect(serialTop, &SerialTop::linkLost, statusLine,
            [this](const QString &, const QString &reason) { statusLine->setLost(reason); });

    actions = new WindowActions(this, ui->pushButton_connect_to_rs485, ui->toolButton_scan_port_rs485,
                                QStringLiteral("Vandor Viewer"),
                                tr("115200 бод, 8N1 (8 бит данных, без чётности, 1 стоповый бит), "
                                   "без управления потоком"));
    // The About box tells a network port's line settings apart from the fixed ones.
    actions->setPort(ui->comboBox_list_port->currentText());
    connect(ui->comboBox_list_port, &QComboBox::currentTextChanged, actions, &WindowActions::setPort);

    autoReconnect = new AutoReconnect(ui->checkBox_autoReconnect, this);
    autoReconnect->setLink(serialTop);
    connect(autoReconnect, &AutoReconnect::retry, this, &MainWindow::requestConnect);
    connect(autoReconnect, &AutoReconnect::message, this, &MainWindow::on_appendLog);
    connect(autoReconnect, &AutoReconnect::gaveUp, this, [this] {
        statusLine->setDisconnected();
        showDisconnected();
    });

    new PortLock(ui->comboBox_list_port, ui->toolButton_scan_port_rs485, ui->pushButton_connect_to_rs485, this);
    staleView = new StaleView({ui->label_distance, ui->radioButton_rx_byte_status}, this);
    connect(serialTop, &SerialTop::connectedChanged, staleView, &StaleView::setLinked);
    connect(serialTop, &SerialTop::linkLost, staleView, &StaleView::linkEnded);

    thread->start(QThread::InheritPriority);

    setupPlot();

    heightDecoder = new HeightFeed(this);
    connect(heightDecoder, &HeightFeed::heightDecoded, this, &MainWindow::on_heightDecoded);
    connect(heightDecoder, &HeightFeed::resyncReport, this, &MainWindow::on_resyncReport);

    rxLamp = new RxLamp(ui->radioButton_rx_byte_status, this);

    capture = new CaptureControls(this, statusLine);
    connect(capture, &CaptureControls::logLine, this, &MainWindow::on_appendLog);
    capture->setLinkObject(serialTop);
    CapturePlayer *player = capture->Player();
    connect(player, &CapturePlayer::aboutToStart, this, &MainWindow::prepareReplay);
    connect(player, &CapturePlayer::chunk, this, &MainWindow::replayChunk);
    connect(player, &CapturePlayer::finished, this, &MainWindow::endReplay);

    if (RunReport *report = RunReport::create(throttle, this)) {
        report->watchArrivals(serialTop);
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
    // Stop the worker thread before the window goes; its objects are deleted on the way out.
    WorkerThread::stop(serialTop);

    if (settings)
        settings->save(linkPort);
    delete ui;
}

void MainWindow::on_appendLog(QString s)
{
    if (logBatch) {
        // Stamped now, shown with the next picture together with the lines around it.
        logBatch->appendLine(LogLine::stamped(s));
        return;
    }
    QTextEdit *pane = ui->textEdit_log;
    pane->append(LogLine::stamped(s));
    pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
}

void MainWindow::on_connectedChange(bool state)
{
    if (autoReconnect->retrying()) {
        // The lost port is back: one line says so. A closed port while retrying was told already.
        if (state)
            autoReconnect->connected();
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

void MainWindow::on_linkLost(QString port, QString reason)
{
    on_appendLog(LinkMessages::lost(port, reason));
    autoReconnect->linkLost(port);
}

void MainWindow::on_openFailed(QString port, int kind, QString detail)
{
    // A retry that finds the port still missing is no news.
    if (autoReconnect->retrying())
        return;
    on_appendLog(LinkMessages::openFailureLine(port, kind, detail));
    showDisconnected();
}

void MainWindow::on_modemLinesMissing(QString port)
{
    // Said at the operator's connect already.
    if (autoReconnect->retrying())
        return;
    on_appendLog(LinkMessages::noModemLines(port));
}

void MainWindow::on_pushButton_connect_to_rs485_clicked(bool checked)
{
    // Whatever the operator asks for now replaces the automatic retries.
    autoReconnect->stop();
    // The link and a replay do not feed the decoder together.
    if (checked)
        capture->Player()->stop();
    if (!checked) {
        statusLine->setDisconnected();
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
    linkPort = port;
    serialTop->connectToDevice(&line);
}

void MainWindow::useSettings()
{
    if (settings)
        return;
    settings = new WindowSettings(this, QStringLiteral("viewer"), ui->comboBox_list_port, ui->splitter_log,
                                  {ui->checkBox_LogRxByte_rs485, ui->checkBox_autoReconnect});
    connect(settings, &WindowSettings::logLine, this, &MainWindow::on_appendLog);
    settings->rememberAction(heightPlot->PlotControls()->followAction());
    settings->restore();
}

void MainWindow::showAtStart(bool receivedBytes)
{
    if (receivedBytes && !ui->checkBox_LogRxByte_rs485->isChecked())
        ui->checkBox_LogRxByte_rs485->click();
}

void MainWindow::startLink(const QString &port, bool connectNow)
{
    QComboBox *box = ui->comboBox_list_port;
    if (!port.isEmpty()) {
        const int index = box->findText(port);
        if (index >= 0)
            box->setCurrentIndex(index);
        else
            box->setCurrentText(port);
    }
    if (connectNow && !ui->pushButton_connect_to_rs485->isChecked())
        ui->pushButton_connect_to_rs485->click();
}

void MainWindow::on_toolButton_scan_port_rs485_clicked()
{
    ui->comboBox_list_port->clear();
    PortBox::fill(ui->comboBox_list_port);
}

void MainWindow::on_logRx(QByteArray data)
{
    if (data.isEmpty())
        return;
    const qint64 stamp = CaptureRecorder::stamp();
    if (linkOutdated) {
        // Received all the same: a recording keeps them, the replay's decoding does not.
        capture->Recorder()->record(data, stamp);
        return;
    }
    // A chunk that comes a pause after the last one closes the record before it even if the
    // pause timer has not had its turn yet; a replay applies the same rule to the recorded times.
    if (lastRxStamp >= 0 && stamp - lastRxStamp >= qint64(HeightDecoder::settleMs) * 1000)
        heightDecoder->flush();
    lastRxStamp = stamp;
    capture->Recorder()->record(data, stamp);
    handleRx(data);
}

void MainWindow::replay(const QString &fileName, double speed)
{
    capture->setReplaySpeed(speed);
    capture->Player()->start(fileName, speed);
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
    statusLine->setCounters(counters);
    statusLine->setReplaying(QFileInfo(capture->Player()->fileName()).fileName());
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
    statusLine->setCounters(counters);
    statusLine->setReplayEnded();
}

void MainWindow::handleRx(const QByteArray &data)
{
    rxLamp->light();

    counters.bytes += data.size();
    feeding = true;
    heightDecoder->feed(data);
    feeding = false;
    counters.resyncs = heightDecoder->resyncs();
    statusLine->setCounters(counters);

    if (ui->checkBox_LogRxByte_rs485->isChecked())
        on_appendLog(LogLine::rxBytes(data));
}

void MainWindow::on_heightDecoded(float metres)
{
    ++counters.frames;
    if (feeding)
        staleView->frame();
    else
        staleView->frameAfterPause();
    // A replayed record carries the time it was received at.
    heightPlot->addHeight(metres, replaying ? capture->Player()->clock() : QDateTime::currentMSecsSinceEpoch());
    // The label shows the last height before each picture; a burst of records is read as one.
    shownHeight = metres;
    heightShown->mark();
    // A record closed by a pause arrives outside on_logRx, which counts the others.
    if (!feeding)
        statusLine->setCounters(counters);
}

void MainWindow::on_resyncReport(int recent, qint64 total)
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
    throttle = new ReplotThrottle(plot, this);
    logBatch = new LogBatch(ui->textEdit_log, throttle, this);
    heightShown = new PacedUpdate(throttle, [this] {
        SteadyLabel::setText(ui->label_distance, tr("Высота: %1 м").arg(QString::number(double(shownHeight), 'f', 2)));
    }, this);
    heightPlot = new HeightPlot(plot, throttle, sweeps, this);
    connect(heightPlot, &HeightPlot::logLine, this, &MainWindow::on_appendLog);
    connect(heightPlot, &HeightPlot::exportCsvRequested, this, &MainWindow::ExportCsv);
}

PlotControl *MainWindow::PlotControls() const
{
    return heightPlot->PlotControls();
}

ValueReadout *MainWindow::Readout() const
{
    return heightPlot->Readout();
}

bool MainWindow::ExportCsv(const QString &fileName)
{
    const SweepCsv::Outcome outcome = SweepCsv::write(fileName, sweeps.previousSweep(), sweeps.currentSweep());
    on_appendLog(outcome.report);
    return outcome.ok;
}

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QMenu>
#include <QFileInfo>
#include <QScrollBar>
#include <QSplitter>
#include <QThread>
#include <QTimer>

#include <qcustomplot.h>

#include <cmath>

#include "autoreconnect.h"
#include "axisselection.h"
#include "capturecontrols.h"
#include "captureplayer.h"
#include "capturerecorder.h"
#include "fixedsubtickticker.h"
#include "heightfeed.h"
#include "linesettings.h"
#include "linkmessages.h"
#include "livetext.h"
#include "logbatch.h"
#include "loglimit.h"
#include "logline.h"
#include "partialgraph.h"
#include "pacedupdate.h"
#include "plotcontrol.h"
#include "plotlayer.h"
#include "plotwidget.h"
#include "portbox.h"
#include "portlock.h"
#include "runreport.h"
#include "savename.h"
#include "penscale.h"
#include "screenfit.h"
#include "replotthrottle.h"
#include "language.h"
#include "serialtop.h"
#include "staleview.h"
#include "statusline.h"
#include "steadylabel.h"
#include "valuereadout.h"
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

    timerRxByteStatus = new QTimer(this);
    timerRxByteStatus->setInterval(lampMs);
    timerRxByteStatus->setSingleShot(true);
    connect(timerRxByteStatus, &QTimer::timeout, this, &MainWindow::on_timerRxByteStatusReset);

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
    settings->rememberAction(plotControl->followAction());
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
    ui->radioButton_rx_byte_status->setChecked(true);
    // The lamp goes dark 200 ms after the last chunk. The timer is not restarted for each chunk
    // (see docs/performance.md): when it fires, it looks at the last chunk's time.
    sinceRx.start();
    if (!timerRxByteStatus->isActive())
        timerRxByteStatus->start(lampMs);

    counters.bytes += data.size();
    feeding = true;
    heightDecoder->feed(data);
    feeding = false;
    counters.resyncs = heightDecoder->resyncs();
    statusLine->setCounters(counters);

    if (ui->checkBox_LogRxByte_rs485->isChecked())
        on_appendLog(LogLine::rxBytes(data));
}

void MainWindow::on_timerRxByteStatusReset()
{
    const qint64 quiet = sinceRx.isValid() ? sinceRx.elapsed() : lampMs;
    if (quiet < lampMs) {
        timerRxByteStatus->start(int(lampMs - quiet));
        return;
    }
    ui->radioButton_rx_byte_status->setChecked(false);
}

void MainWindow::on_heightDecoded(float metres)
{
    ++counters.frames;
    if (feeding)
        staleView->frame();
    else
        staleView->frameAfterPause();
    addPlotPoint(0, metres);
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
    sweeps.clear();
    if (graphHeight[0])
        graphHeight[0]->data()->clear();
}

void MainWindow::addPlotPoint(int graph, float value)
{
    if (graph != 0 || !graphHeight[graph])
        return;
    QCPGraph *g = graphHeight[graph];
    const bool paused = plotControl && plotControl->isPaused();

    bool sweepEnded = false;
    // A replayed record carries the time it was received at.
    const double key = sweeps.add(double(value),
                                  replaying ? capture->Player()->clock() : QDateTime::currentMSecsSinceEpoch(),
                                  &sweepEnded);
    if (sweepEnded && !paused)
        g->data()->clear();
    // While paused the curve keeps what it showed; the resume hands it the sweep as it is then.
    if (paused)
        return;
    // Keys grow within a sweep, so this is an append, not a copy of the sweep.
    g->addData(key, double(value));
    // Axes and grid stay put between records: only the curve's layer is drawn again, and within
    // a sweep only the strip from the previous point to this one.
    throttle->requestLayer(g->layer(), key > 0 ? stripBetween(g->keyAxis(), key - 1, key) : QRect());
}

QRect MainWindow::stripBetween(QCPAxis *keyAxis, double fromKey, double toKey) const
{
    const double a = keyAxis->coordToPixel(fromKey);
    const double b = keyAxis->coordToPixel(toKey);
    if (!std::isfinite(a) || !std::isfinite(b))
        return QRect();
    // The pen's width and its antialiased edge, on both sides.
    constexpr int reach = 3;
    const QRect inside = keyAxis->axisRect()->rect();
    return QRect(QPoint(int(std::floor(qMin(a, b))) - reach, inside.top() - reach),
                 QPoint(int(std::ceil(qMax(a, b))) + reach, inside.bottom() + reach));
}

void MainWindow::setupGridAxis(QCPAxis *axis)
{
    axis->setVisible(true);
    axis->setTickLabels(false);
    FixedSubTickTicker::install(axis, 9, 4);
    axis->setRange(0, 10);
    axis->grid()->setPen(QPen(QColor(Qt::gray)));
    axis->grid()->setSubGridVisible(true);
}

void MainWindow::setupKeyAxis(QCPAxis *axis, float lower, float size)
{
    axis->setVisible(true);
    FixedSubTickTicker::install(axis, 9, 4);
    axis->setRange(double(lower), double(lower + size));
    axis->setPadding(10);
}

void MainWindow::setupValueAxis(float lower, float size, QCPAxis *axis, const QColor &color, const QString &label)
{
    axis->setVisible(true);
    FixedSubTickTicker::install(axis, 9, 4);
    axis->setRange(double(lower), double(lower + size));
    axis->setPadding(10);
    const QPen pen(color);
    axis->setBasePen(pen);
    axis->setTickPen(pen);
    axis->setSubTickPen(pen);
    axis->setLabelColor(color);
    axis->setTickLabelColor(color);
    axis->setLabel(label);
    axis->setLabelPadding(2);
}

QCPAxis *MainWindow::axisKey() const
{
    return ui->widget_plotter->axisRect()->axis(QCPAxis::atBottom, 1);
}

void MainWindow::setupPlot()
{
    PlotWidget *plot = ui->widget_plotter;
    throttle = new ReplotThrottle(plot, this);
    logBatch = new LogBatch(ui->textEdit_log, throttle, this);
    heightShown = new PacedUpdate(throttle, [this] {
        SteadyLabel::setText(ui->label_distance, tr("Высота: %1 м").arg(QString::number(double(shownHeight), 'f', 2)));
    }, this);
    // The curve gets a buffer of its own, so that a new record does not redraw axes and grid, and
    // a record redraws just the strip it added; its 1.5-px line is drawn segment by segment,
    // which avoids the wide-line stroker.
    PlotLayer *curveLayer = plot->addPartLayer(QStringLiteral("curve"), plot->layer(QStringLiteral("main")));
    // The overlay (only ever an empty layer here) shares the axes' buffer: one copy less per picture.
    plot->layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
    plot->setPlottingHint(QCP::phFastPolylines, true);

    plotColor = QColor(0, 0, 0, 255);
    axisHeightLabel = tr("Высота, м");

    setupGridAxis(plot->xAxis);
    setupGridAxis(plot->xAxis2);
    setupGridAxis(plot->yAxis);
    setupGridAxis(plot->yAxis2);
    connect(plot->xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged),
            plot->xAxis2, qOverload<const QCPRange &>(&QCPAxis::setRange));
    connect(plot->yAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged),
            plot->yAxis2, qOverload<const QCPRange &>(&QCPAxis::setRange));

    QCPAxis *key = plot->axisRect()->addAxis(QCPAxis::atBottom);
    setupKeyAxis(key, 0, sweepPoints);
    connect(key, qOverload<const QCPRange &>(&QCPAxis::rangeChanged),
            plot->xAxis, qOverload<const QCPRange &>(&QCPAxis::setRange));
    emit key->rangeChanged(key->range());

    axisHeight = plot->axisRect()->addAxis(QCPAxis::atLeft);
    setupValueAxis(0, 50, axisHeight, plotColor, axisHeightLabel);

    graphHeight[0] = new PartialGraph(key, axisHeight);
    graphHeight[0]->setLayer(curveLayer);
    graphHeight[0]->setData(sweeps.plotKeys(), sweeps.plotValues());
    graphHeight[0]->setPen(QPen(plotColor, 1.5, Qt::SolidLine));
    graphHeight[0]->setVisible(true);
    // No legend is shown, but its item would still be measured at every full redraw.
    plot->legend->clearItems();

    connect(axisHeight, qOverload<const QCPRange &>(&QCPAxis::rangeChanged),
            plot->yAxis, qOverload<const QCPRange &>(&QCPAxis::setRange));

    AxisSelection::unbind(plot->axisRect());
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom | QCP::iSelectPlottables | QCP::iSelectAxes);
    connect(plot, &QCustomPlot::selectionChangedByUser, this, &MainWindow::on_selectionChanged);

    plotControl = new PlotControl(plot, throttle, this);
    plotControl->setHomeAxes({axisHeight, key});
    connect(plotControl, &PlotControl::pausedChanged, this, &MainWindow::on_plotPaused);
    connect(plotControl, &PlotControl::logLine, this, &MainWindow::on_appendLog);
    connect(plotControl, &PlotControl::clearRequested, this, &MainWindow::clearPlot);
    readout = new ValueReadout(plot, [this](const ValueReadout::Point &p) { return describePoint(p); }, this);
    PenScale::install(plot);
    plot->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(plot, &QWidget::customContextMenuRequested, this, &MainWindow::showPlotMenu);
}

void MainWindow::clearPlot()
{
    const qint64 points = sweeps.clear();
    if (graphHeight[0])
        graphHeight[0]->data()->clear();
    plotControl->reportCleared(points);
}

QString MainWindow::describePoint(const ValueReadout::Point &point) const
{
    QString text = tr("Высота: %1 м\nЗапись %2").arg(QString::number(point.value, 'f', 2)).arg(qint64(point.key) + 1);
    // The curve holds the current sweep unless a pause froze an earlier one.
    const QVector<qint64> &times = sweeps.plotTimes();
    const int index = int(point.key);
    if (point.graph->dataCount() == sweeps.plotKeys().size() && index >= 0 && index < times.size())
        text += QLatin1String(", ") + QDateTime::fromMSecsSinceEpoch(times.at(index)).toString(QStringLiteral("HH:mm:ss.zzz"));
    return text;
}

void MainWindow::on_plotPaused(bool paused)
{
    if (paused || !graphHeight[0])
        return;
    // Records that came during the pause are shown at once, sweep changes included.
    graphHeight[0]->setData(sweeps.plotKeys(), sweeps.plotValues(), true);
    throttle->request();
}

void MainWindow::showPlotMenu(const QPoint &pos)
{
    QMenu menu(this);
    plotControl->addToMenu(&menu);
    menu.addSeparator();
    connect(menu.addAction(tr("Экспорт CSV…")), &QAction::triggered, this, [this] {
        const QString name = QFileDialog::getSaveFileName(
                this, tr("Экспорт CSV"),
                SaveName::stamped(QStringLiteral("heights.csv")),
                tr("Таблица CSV (*.csv)"));
        if (!name.isEmpty())
            ExportCsv(name);
    });
    menu.exec(ui->widget_plotter->mapToGlobal(pos));
}

bool MainWindow::ExportCsv(const QString &fileName)
{
    const SweepCsv::Outcome outcome = SweepCsv::write(fileName, sweeps.previousSweep(), sweeps.currentSweep());
    on_appendLog(outcome.report);
    return outcome.ok;
}

void MainWindow::syncAxisSelection(QCPAxis *axis, bool keep)
{
    AxisSelection::sync(axis, keep);
}

void MainWindow::on_selectionChanged()
{
    QCustomPlot *plot = ui->widget_plotter;
    for (QCPAxis *axis : {plot->xAxis, plot->xAxis2, plot->yAxis, plot->yAxis2, axisKey()})
        syncAxisSelection(axis, false);
    syncAxisSelection(axisHeight, true);

    QCPAxisRect *rect = plot->axisRect();
    QCPGraph *graph = graphHeight[0];
    if (axisHeight->selectedParts().testFlag(QCPAxis::spAxis) || (graph && graph->selected())) {
        if (graph)
            graph->setSelection(QCPDataSelection(graph->data()->dataRange()));
        axisHeight->setSelectedParts(QCPAxis::spAxis | QCPAxis::spTickLabels);
        AxisSelection::bindVertical(rect, axisHeight);
    } else {
        AxisSelection::unbind(rect);
    }
}

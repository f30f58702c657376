#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidgetItem>

#include "autoreconnect.h"
#include "capturecontrols.h"
#include "captureplayer.h"
#include "capturerecorder.h"
#include "graph_plotter.h"
#include "language.h"
#include "linesettings.h"
#include "linkmessages.h"
#include "logpane.h"
#include "plotcontrol.h"
#include "plotmenu.h"
#include "resultlabel.h"
#include "runreport.h"
#include "savename.h"
#include "screenfit.h"
#include "serialtop.h"
#include "staleview.h"
#include "statusline.h"
#include "trackertablefeed.h"
#include "windowshell.h"

namespace {

const QColor logWhite(255, 255, 255, 255);

} // namespace

static void initResources()
{
    // The resources are linked from a static library; this keeps them in the program.
    Q_INIT_RESOURCE(viewer_ext);
}

static void initTranslations()
{
    // Linked from a static library; this keeps them in the program.
    Q_INIT_RESOURCE(viewer_ext_i18n);
}

bool MainWindow::useLanguage(const QString &language)
{
    initTranslations();
    return Language::install(language, {QStringLiteral("viewer_ext"), QStringLiteral("shared")});
}

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    initResources();
    qRegisterMetaType<QVector<int>>("QVector<int>");
    qRegisterMetaType<QVector<float>>("QVector<float>");

    ui->setupUi(this);
    InitTrackerTable();

    WindowParts parts;
    parts.program = QStringLiteral("viewer_ext");
    parts.title = QStringLiteral("Vandor ZidevuDuv");
    parts.line = LineSettings::tracker(QString());
    parts.portBox = ui->comboBox_com_list;
    parts.portBoxCharacters = 6;
    parts.connectButton = ui->toolButton_connect;
    parts.scanButton = ui->pushButton_com_scan;
    parts.autoReconnectBox = ui->checkBox_autoReconnect;
    parts.log = ui->textEdit_log;
    parts.logLineLimit = logLineLimit;
    parts.logBackground = logWhite;
    parts.logSplitter = ui->splitter_log;
    parts.logHeight = logHeight;
    parts.plot = ui->widget_plot;
    parts.liveTexts = {ui->label_rezult, ui->tableWidget_Tracker};
    parts.readings = {ui->label_rezult, ui->tableWidget_Tracker};
    parts.remembered = {ui->checkBox_LogRxByte, ui->checkBox_autoReconnect, ui->checkBox_VisibleObj};
    parts.statusFields = StatusLine::CrcErrors | StatusLine::EndErrors;
    shell = new WindowShell(this, parts);

    plotter = new graph_plotter();
    plotter->SetPlot(ui->widget_plot, shell->pictures());
    // Table and label change with every frame; they are shown with the plot's pictures.
    tableFeed = new TrackerTableFeed(trackerRows, shell->pictures(), this);
    resultLabel = new ResultLabel(ui->label_rezult, shell->pictures(), this);
    auto *menu = new PlotMenu(
            ui->widget_plot, plotter->Control(), QStringLiteral("graphs.csv"),
            [this](const QString &name) { ExportCsv(name); }, this);
    menu->addEntry(tr("Сохранить графики"), [this] { SaveGraphs(); });
    menu->addEntry(tr("Загрузить графики из файла..."), [this] {
        const QString name = QFileDialog::getOpenFileName(this, tr("Загрузить графики"), QStringLiteral("!!log"),
                                                          tr("Графики (*_graphs.bin)"));
        if (!name.isEmpty())
            LoadGraphs(name);
    });
    connect(plotter, &graph_plotter::appendLog, shell, &WindowShell::log);

    serialTop = new SerialTop();
    connect(ui->checkBox_LogRxByte, &QCheckBox::stateChanged, serialTop, &SerialTop::SetLogRxByteEn);
    connect(serialTop, &SerialTop::rcvObjs, this, &MainWindow::on_rcvObjs);
    connect(serialTop, &SerialTop::rcvSels, this, &MainWindow::on_rcvSels);
    connect(serialTop, &SerialTop::rcvNewMeas, this, &MainWindow::on_rcvNewMeas);
    connect(serialTop, &SerialTop::appendLog, this, &MainWindow::AppendLog);
    connect(serialTop, &SerialTop::connectedChanged, this, &MainWindow::showConnection);
    connect(serialTop, &SerialTop::linkLost, this, &MainWindow::tellLinkLost);
    connect(serialTop, &SerialTop::openFailed, this, &MainWindow::tellOpenFailure);
    connect(serialTop, &SerialTop::sourceSwitched, this, [this] { --switchesAhead; });
    connect(serialTop, &SerialTop::countersChanged, shell->status(), &StatusLine::setCounters);

    AutoReconnect *autoReconnect = shell->reconnect();
    connect(autoReconnect, &AutoReconnect::retry, this,
            [this](const QString &port) { serialTop->ReconnectToPort(port); });
    connect(autoReconnect, &AutoReconnect::gaveUp, this, [this] {
        const QSignalBlocker blocker(ui->toolButton_connect);
        ui->toolButton_connect->setChecked(false);
    });

    CaptureControls *capture = shell->capture();
    CaptureRecorder *recorder = capture->recorder();
    connect(recorder, &CaptureRecorder::recordingChanged, serialTop, &SerialTop::SetRecording);
    connect(serialTop, &SerialTop::rxChunk, recorder, &CaptureRecorder::record);
    CapturePlayer *player = capture->player();
    // The decoder is in the worker thread: one chunk at a time, so that the plot's clock is the
    // recorded time of the chunk being decoded.
    player->setNeedsAcknowledge(true);
    connect(player, &CapturePlayer::aboutToStart, this, &MainWindow::prepareReplay);
    connect(player, &CapturePlayer::chunk, serialTop, &SerialTop::ReplayRx);
    connect(serialTop, &SerialTop::replayChunkDone, player, &CapturePlayer::acknowledge);
    connect(serialTop, &SerialTop::replayStarted, this,
            [this] { shell->status()->setReplaying(QFileInfo(shell->capture()->player()->fileName()).fileName()); });
    connect(player, &CapturePlayer::finished, this, &MainWindow::endReplay);

    shell->startLink(serialTop, &SerialTop::Init);
    if (RunReport *report = shell->report()) {
        connect(serialTop, &SerialTop::countersChanged, report,
                [report](const LinkCounters &counters) { report->setCounts(counters.bytes, counters.frames); });
        connect(serialTop, &SerialTop::rcvNewMeas, report, &RunReport::handled);
        connect(serialTop, &SerialTop::rcvObjs, report, &RunReport::handled);
        connect(serialTop, &SerialTop::rcvSels, report, &RunReport::handled);
    }

    // Whatever the label leaves of the minimum width goes to the port box.
    QComboBox *box = ui->comboBox_com_list;
    const int others = centralWidget()->minimumSizeHint().width() - box->minimumSizeHint().width();
    box->setMinimumWidth(qMax(box->minimumSizeHint().width(), minimumWidth() - others));
    ScreenFit::install(this);
}

MainWindow::~MainWindow()
{
    shell->close();
    delete plotter;
    delete ui;
}

QObject *MainWindow::linkObject() const
{
    return serialTop;
}

void MainWindow::AppendLog(QString s, bool NewLine, QColor color)
{
    if (NewLine)
        shell->logPane()->appendLineOn(s, color);
    else
        shell->logPane()->appendToLastOn(s, color);
}

void MainWindow::useSettings()
{
    shell->useSettings({plotter->Control()->followAction()});
}

void MainWindow::on_toolButton_connect_toggled(bool checked)
{
    // Whatever the operator asks for now replaces the automatic retries.
    shell->reconnect()->stop();
    if (checked) {
        // The link and a replay do not feed the decoder together.
        shell->capture()->player()->stop();
        if (replayClock) {
            plotter->setClock({});
            replayClock = false;
        }
        shell->setLinkPort(ui->comboBox_com_list->currentText());
        ++switchesAhead;
        serialTop->ConnectToPort(shell->currentLinkPort());
        plotSession.disarm();
    } else {
        shell->status()->setDisconnected();
        serialTop->DisconnectFromPort();
    }
}

void MainWindow::showConnection(bool state)
{
    // The button follows the link: a failed open or a lost line leaves it ready for the next
    // press. Blocked, so that showing the state sends no request. While the lost port is being
    // retried it stays pressed: pressing it then is the operator's disconnect.
    if (state)
        shell->reconnect()->connected();
    else if (shell->reconnect()->retrying())
        return;
    const QSignalBlocker blocker(ui->toolButton_connect);
    ui->toolButton_connect->setChecked(state);
}

void MainWindow::tellLinkLost(QString port, QString reason)
{
    shell->log(LinkMessages::lost(port, reason));
    shell->reconnect()->linkLost(port);
}

void MainWindow::tellOpenFailure(QString port, int kind, QString detail)
{
    // Continues "Подключение...Ошибка подключения к порту" on the same line.
    shell->logPane()->appendToLast(QStringLiteral(": ") + LinkMessages::openFailure(port, kind, detail));
}

void MainWindow::prepareReplay()
{
    if (ui->toolButton_connect->isChecked())
        ui->toolButton_connect->setChecked(false);
    // Points are stamped with the recorded times, and the plot starts again with the first result.
    CapturePlayer *player = shell->capture()->player();
    plotter->setClock([player] { return player->clock(); });
    replayClock = true;
    plotSession.disarm();
    ++switchesAhead;
    serialTop->StartReplay();
}

void MainWindow::endReplay()
{
    shell->status()->setReplayEnded();
    // Shows the last results at once, as the picture after a live frame would.
    plotter->GraphsReplot();
}

void MainWindow::showAtStart(bool receivedBytes, bool objects)
{
    if (receivedBytes && !ui->checkBox_LogRxByte->isChecked())
        ui->checkBox_LogRxByte->click();
    if (objects && !ui->checkBox_VisibleObj->isChecked())
        ui->checkBox_VisibleObj->click();
}

void MainWindow::InitTrackerTable()
{
    trackerRows = TrackerTableFeed::setUpTable(ui->tableWidget_Tracker, trackerRowCount);
}

void MainWindow::ClearTrackerTable()
{
    tableFeed->clear();
}

void MainWindow::on_rcvNewMeas()
{
    if (switchesAhead > 0)
        return;
    shell->staleView()->frame();
    ClearTrackerTable();
    measurementForCsv.header(plotter->now());
}

void MainWindow::on_rcvObjs(QVector<int> id, QVector<float> r, QVector<float> v, QVector<float> snr, int size)
{
    const double t = double(plotter->now());
    if (size <= 0 || switchesAhead > 0)
        return;
    shell->staleView()->frame();
    size = qMin(size, id.size());
    if (plotSession.objectsStartOver(plotter->PointCount(), size))
        restartPlot(qint64(t));
    // The table has 16 rows; objects beyond them still go to the plot.
    tableFeed->setObjects(id, r, v, snr, size);
    measurementForCsv.objects(qint64(t), id, r, v, snr, size);
    for (int i = 0; i < size; ++i)
        plotter->AddPoint(1, t, double(r.at(i)));
}

void MainWindow::on_rcvSels(int id, float r, float v, float snr)
{
    if (switchesAhead > 0)
        return;
    shell->staleView()->frame();
    const qint64 now = plotter->now();
    if (plotSession.takeResult(now, plotter->PointCount()))
        restartPlot(now);

    // The label is built from the last result before the picture.
    resultLabel->show(r, v, snr);
    measurementForCsv.result(now, id, r, v, snr);

    plotter->AddPoint(0, double(plotter->now()), double(r));
    plotter->GraphsReplot();
}

void MainWindow::restartPlot(qint64 now)
{
    plotter->ResetGraphs();
    plotSession.restarted(now);
}

void MainWindow::on_checkBox_VisibleObj_clicked(bool checked)
{
    plotter->SetVisibleGraphOnly(1, checked);
}

void MainWindow::SaveGraphs()
{
    QDir().mkpath(QStringLiteral("!!log"));
    plotter->on_saveGraphsToFile(tr("Vandor ZidevuDuv: графики"));
}

void MainWindow::LoadGraphs(const QString &fileName)
{
    plotter->on_loadGraphsFromFile(fileName);
    ui->widget_plot->replot();
}

bool MainWindow::ExportCsv(const QString &fileName)
{
    const GraphCsv::Outcome outcome = GraphCsv::write(fileName, plotter->Store(), measurementForCsv.lastMeasurement(),
                                                      measurementForCsv.lastResult());
    shell->log(outcome.report);
    return outcome.ok;
}

PlotControl *MainWindow::plotControls() const
{
    return plotter->Control();
}

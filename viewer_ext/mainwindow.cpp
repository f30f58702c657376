// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer_ext/mainwindow.h"
#include "ui_mainwindow.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidgetItem>

#include "capture/captureplayer.h"
#include "files/savename.h"
#include "linkview/capturecontrols.h"
#include "linkview/linkcontroller.h"
#include "linkview/staleview.h"
#include "linkview/statusline.h"
#include "log/logpane.h"
#include "pacing/runreport.h"
#include "plot/plotcontrol.h"
#include "plot/replotthrottle.h"
#include "serial/linesettings.h"
#include "viewer_ext/graph_plotter.h"
#include "viewer_ext/resultlabel.h"
#include "viewer_ext/serialtop.h"
#include "viewer_ext/trackerscanner.h"
#include "viewer_ext/trackertablefeed.h"
#include "window/language.h"
#include "window/plotmenu.h"
#include "window/screenfit.h"
#include "window/windowshell.h"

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
    plotter->useStore(&session.points());
    plotter->setClock([this] { return session.now(); });
    plotter->SetPlot(ui->widget_plot, shell->pictures());
    // The line is read about once a picture, and each hand-over is shown as soon as it is in. Its
    // frames reach the window one signal each; a picture between them would keep the rest
    // waiting a whole frame.
    shell->pictures()->keepStepWithHandOvers(SerialTop::pictureFrameMs, 2);
    // Table and label change with every frame; they are shown with the plot's pictures.
    tableFeed = new TrackerTableFeed(trackerRows, shell->pictures(), this);
    labelAtStart = ui->label_rezult->text();
    resultLabel = new ResultLabel(ui->label_rezult, shell->pictures(), this);
    auto *menu = new PlotMenu(
            ui->widget_plot, plotter->control(), QStringLiteral("graphs.csv"),
            [this](const QString &name) {
                shell->exportCsv(name, {QStringLiteral("--device"), QStringLiteral("viewer_ext")}, [this, name] { ExportCsv(name); });
            }, this);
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
    connect(serialTop, &SerialTop::connectedChanged, shell->link(), &LinkController::showState);
    // A header whose objects did not come ends with the link.
    connect(serialTop, &SerialTop::connectedChanged, this, [this](bool state) {
        if (!state)
            tableFeed->closeMeasurement();
    });
    connect(serialTop, &SerialTop::sourceSwitched, this, &MainWindow::turnToSource);
    connect(serialTop, &SerialTop::replayStarted, this, &MainWindow::startReplayClock);
    connect(serialTop, &SerialTop::countersChanged, shell->status(), &StatusLine::setCounters);

    LinkController::Front front;
    front.open = [this](const QString &port) { serialTop->ConnectToPort(port); };
    front.reopen = [this](const QString &port) { serialTop->ReconnectToPort(port); };
    front.close = [this] { serialTop->DisconnectFromPort(); };
    front.failureContinuesLine = true;
    shell->link()->setFront(front);

    CapturePlayer *player = shell->capture()->player();
    connect(player, &CapturePlayer::finished, this, &MainWindow::endReplay);
    player->setScanner([] { return std::make_unique<TrackerScanner>(); });
    player->setStartChooser(&MainWindow::seekStart);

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
    shell->useSettings({plotter->control()->followAction()});
}

void MainWindow::on_toolButton_connect_toggled(bool checked)
{
    shell->link()->request(checked);
}

void MainWindow::turnToSource()
{
    // What was decoded before this came from the source before; the plot starts again with the
    // first result of this one, on the wall clock unless it is a replay.
    session.useLiveClock();
    session.turnToSource();
    tableFeed->closeMeasurement();
}

void MainWindow::startReplayClock()
{
    // Points are stamped with the recorded times.
    CapturePlayer *player = shell->capture()->player();
    session.followReplay([player] { return player->clock(); });
    shell->status()->setReplaying(QFileInfo(player->fileName()).fileName());
    if (const CaptureIndex::Checkpoint *from = player->startPoint())
        startWithin(*from);
}

void MainWindow::startWithin(const CaptureIndex::Checkpoint &from)
{
    // A seek: the window shows what a replay from the start would show here. The measurement and
    // the result that the table and label show are decoded again (seekStart starts before them);
    // the plot and the counts take on what came before.
    LinkCounters before;
    before.bytes = from.counts.bytes;
    before.frames = from.counts.frames;
    before.crcErrors = from.counts.crcErrors;
    before.endErrors = from.counts.endErrors;
    shell->status()->countFrom(before);
    tableFeed->clear();
    tableFeed->closeMeasurement();
    resultLabel->showWithoutResult(labelAtStart);
    const TrackerScanner::State state = TrackerScanner::State::fromBytes(from.state);
    if (state.plotStarted) {
        plotter->resetGraphsAt(state.plotTimeRef);
        session.resume(state.plotTimeRef);
    } else {
        plotter->clearPlot();
    }
}

int MainWindow::seekStart(const CaptureIndex &index, qint64 target)
{
    // From before the plot's last 20 s, the last header and the last result. The plot's 20 s
    // end at the last record before the target, which may lie long before it (a silence): the
    // checkpoint before the target is no later than that record.
    const int near = index.checkpointBefore(target + 1);
    qint64 from = index.checkpoints().at(near).lastMicros - qint64(graph_plotter::windowSeconds * 1e6);
    const TrackerScanner::State there = TrackerScanner::State::fromBytes(index.checkpoints().at(near).state);
    if (there.lastHeaderMicros >= 0)
        from = qMin(from, there.lastHeaderMicros);
    if (there.lastResultMicros >= 0)
        from = qMin(from, there.lastResultMicros);
    return index.checkpointBefore(from);
}

void MainWindow::endReplay()
{
    tableFeed->closeMeasurement();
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
    shell->staleView()->frame();
    ClearTrackerTable();
    session.header();
}

void MainWindow::on_rcvObjs(QVector<int> id, QVector<float> r, QVector<float> v, QVector<float> snr, int size)
{
    if (size <= 0)
        return;
    shell->staleView()->frame();
    size = qMin(size, id.size());
    const TrackerSession::Stamp at = session.objects(id, r, v, snr, size);
    if (at.startsOver)
        restartPlot(at.ms);
    // The table has 16 rows; objects beyond them still go to the plot.
    tableFeed->setObjects(id, r, v, snr, size);
    for (int i = 0; i < size; ++i)
        plotter->AddPoint(1, double(at.ms), double(r.at(i)));
}

void MainWindow::on_rcvSels(int id, float r, float v, float snr)
{
    shell->staleView()->frame();
    const TrackerSession::Stamp at = session.result(id, r, v, snr);
    if (at.startsOver)
        restartPlot(at.ms);

    // A header whose objects did not come ends here, as the stream says, not by a clock.
    tableFeed->closeMeasurement();
    // The label is built from the last result before the picture.
    resultLabel->show(r, v, snr);
    // The plotted point has the stamp of the CSV's result.
    plotter->AddPoint(0, double(at.ms), double(r));
    plotter->GraphsReplot();
}

void MainWindow::restartPlot(qint64 now)
{
    plotter->resetGraphsAt(now);
    session.startedOver(now);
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
    const GraphCsv::Outcome outcome = GraphCsv::write(fileName, session.points(), session.measurement().lastMeasurement(),
                                                      session.measurement().lastResult());
    shell->log(outcome.report);
    return outcome.ok;
}

PlotControl *MainWindow::plotControls() const
{
    return plotter->control();
}

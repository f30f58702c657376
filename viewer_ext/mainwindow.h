// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QColor>
#include <QMainWindow>
#include <QString>
#include <QVector>

#include <vector>

#include "capture/captureindex.h"
#include "viewer_ext/graphcsv.h"
#include "viewer_ext/graphfile.h"
#include "viewer_ext/plotsession.h"
#include "viewer_ext/trackersession.h"
#include "viewer_ext/trackertablefeed.h"
#include "window/windowshell.h"

class CaptureControls;
class ReplayBar;
class ResultLabel;
class PlotControl;
class SerialTop;
class StatusLine;
class WindowActions;
class graph_plotter;

namespace Ui {
class MainWindow;
}

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int trackerRowCount = 16;
    static constexpr qint64 plotResetMs = PlotSession::resetMs;
    // Ten minutes at the line rate hold under half of this; a faster stream (a flood, a replay) restarts
    // the plot when it is full, so memory stays bounded and every saved file can be loaded again.
    static constexpr qint64 plotPointLimit = GraphFile::maxPoints;
    static constexpr int logHeight = 75;
    static constexpr int logLineLimit = 20000;

    // Installs the interface language, "ru" or "en" (see Language), for this program's texts and
    // Qt's own; call before a window is built. False when the English texts could not be loaded.
    static bool useLanguage(const QString &language);

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    graph_plotter *graphPlotter() const { return plotter; }
    // The clock that stamps what the live link brings (the wall clock unless set); a replay
    // stamps with the recorded times.
    void setClock(TrackerSession::Clock clock) { session.setLiveClock(std::move(clock)); }
    StatusLine *status() const { return shell->status(); }
    WindowActions *actions() const { return shell->actions(); }

    // Puts back what the last run remembered and remembers this run's choices when the window
    // goes; windows made without it (tests, tools) leave the operator's settings alone.
    void useSettings();
    CaptureControls *capture() const { return shell->capture(); }
    // The object in the worker thread that reads and decodes, for tests that hold that thread.
    QObject *linkObject() const;

    // Start-up choices from the command line: a port to select (typed in if not listed) and
    // whether to connect to the selected port at once.
    void startLink(const QString &port, bool connectNow) { shell->startWith(port, connectNow); }
    // Ticks the received-byte log and the objects graph as the operator would.
    void showAtStart(bool receivedBytes, bool objects);

    // Plays a capture file into the window; speed 0 is all at once.
    void replay(const QString &fileName, double speed) { shell->replay(fileName, speed); }
    // Opens a capture file paused at `micros` of its own time.
    void replayAt(const QString &fileName, qint64 micros) { shell->replayAt(fileName, micros); }
    void replayAt(const QString &fileName, const QString &moment) { shell->replayAt(fileName, moment); }
    // The open recording as vandor-decode writes it, whole (empty moments) or a range; the log
    // says when it is written.
    bool ExportRecordingCsv(const QString &fileName, const QString &from, const QString &to)
    {
        return shell->exportRecording(fileName, {QStringLiteral("--device"), QStringLiteral("viewer_ext")}, from, to);
    }
    ReplayBar *replayBar() const { return shell->replayBar(); }
    // The checkpoint a seek to `target` starts from.
    static int seekStart(const CaptureIndex &index, qint64 target);

    // Context-menu actions, without the dialog, so that they can be driven directly.
    void SaveGraphs();
    void LoadGraphs(const QString &fileName);
    // The plot's points and the last measurement as CSV; one log line either way.
    bool ExportCsv(const QString &fileName);
    PlotControl *plotControls() const;

private slots:
    void AppendLog(QString s, bool NewLine, QColor color);
    void on_pushButton_com_scan_clicked() { shell->refillPorts(); }
    void on_toolButton_connect_toggled(bool checked);
    void on_rcvObjs(QVector<int> id, QVector<float> r, QVector<float> v, QVector<float> snr, int size);
    void on_rcvSels(int id, float r, float v, float snr);
    void on_rcvNewMeas();
    void on_checkBox_VisibleObj_clicked(bool checked);
    void turnToSource();
    void startReplayClock();
    void endReplay();

private:
    void restartPlot(qint64 now);
    void startWithin(const CaptureIndex::Checkpoint &from);
    void InitTrackerTable();
    void ClearTrackerTable();

    Ui::MainWindow *ui = nullptr;
    SerialTop *serialTop = nullptr;
    std::vector<TrackerRow> trackerRows;
    // What came from the source; the plot, the table, the label and the files show or read it.
    TrackerSession session{plotPointLimit};
    graph_plotter *plotter = nullptr;

    WindowShell *shell = nullptr;
    TrackerTableFeed *tableFeed = nullptr;
    ResultLabel *resultLabel = nullptr;
    QString labelAtStart;
};

#endif // MAINWINDOW_H

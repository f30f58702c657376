// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QByteArray>
#include <QMainWindow>
#include <QString>
#include <QVector>

#include "capture/captureindex.h"
#include "serial/linkcounters.h"
#include "viewer/heightplot.h"
#include "viewer/heightsession.h"
#include "viewer/sweepcsv.h"
#include "viewer/sweepstore.h"
#include "window/windowshell.h"

class CaptureControls;
class ReplayBar;
class HeightFeed;
class PacedUpdate;
class PlotControl;
class RxLamp;
class ValueReadout;

class ReplotThrottle;
class SerialTop;
class StatusLine;
class WindowActions;

namespace Ui {
class MainWindow;
}

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int sweepPoints = 1000;
    static constexpr int logHeight = 100;
    static constexpr int logLineLimit = 20000;

    // Installs the interface language, "ru" or "en" (see Language), for this program's texts and
    // Qt's own; call before a window is built. False when the English texts could not be loaded.
    static bool useLanguage(const QString &language);

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The points of the current sweep, as the graph holds them.
    const QVector<double> &plotKeys() const { return session->sweeps().plotKeys(); }
    const QVector<double> &plotValues() const { return session->sweeps().plotValues(); }
    // The sweep before the current one, with arrival times; empty until a sweep has ended.
    const SweepCsv::Sweep &previousSweep() const { return session->sweeps().previousSweep(); }
    PlotControl *plotControls() const { return heightPlot->plotControls(); }
    // The value, record and time of the point under the mouse.
    ValueReadout *readout() const { return heightPlot->readout(); }
    // The previous and the current sweep as CSV; one log line either way.
    bool ExportCsv(const QString &fileName);
    // Decoder and sweep as in a new window, so that tests and fuzzing can reuse one window.
    void ResetDecoding();
    StatusLine *status() const { return shell->status(); }
    WindowActions *actions() const { return shell->actions(); }

    // Puts back what the last run remembered and remembers this run's choices when the window
    // goes; windows made without it (tests, tools) leave the operator's settings alone.
    void useSettings();
    CaptureControls *capture() const { return shell->capture(); }
    // Plays a capture file into the window; speed 0 is all at once.
    void replay(const QString &fileName, double speed) { shell->replay(fileName, speed); }
    // Opens a capture file paused at `micros` of its own time.
    void replayAt(const QString &fileName, qint64 micros) { shell->replayAt(fileName, micros); }
    void replayAt(const QString &fileName, const QString &moment) { shell->replayAt(fileName, moment); }
    // The open recording as vandor-decode writes it, whole (empty moments) or a range; the log
    // says when it is written.
    bool ExportRecordingCsv(const QString &fileName, const QString &from, const QString &to)
    {
        return shell->exportRecording(fileName, {QStringLiteral("--device"), QStringLiteral("viewer")}, from, to);
    }
    ReplayBar *replayBar() const { return shell->replayBar(); }
    // The checkpoint a seek to `target` starts from.
    static int seekStart(const CaptureIndex &index, qint64 target);
    const HeightFeed *heightFeed() const { return session->feed(); }
    // The clock that stamps what the live link brings (the wall clock unless set); a replay
    // stamps with the recorded times.
    void setClock(HeightSession::Clock clock) { session->setLiveClock(std::move(clock)); }

    // Start-up choices from the command line: a port to select (typed in if not listed) and
    // whether to connect to the selected port at once.
    void startLink(const QString &port, bool connectNow) { shell->startWith(port, connectNow); }
    // Ticks the received-byte log as the operator would.
    void showAtStart(bool receivedBytes);

private slots:
    void on_appendLog(QString s) { shell->log(s); }
    void on_connectedChange(bool state);
    void on_logRx(QByteArray data);
    void on_pushButton_connect_to_rs485_clicked(bool checked);
    void on_toolButton_scan_port_rs485_clicked() { shell->refillPorts(); }
    void tellModemLinesMissing(QString port);
    void takeHeightAfterPause(HeightSession::Height height);
    void tellResyncs(int recent, qint64 total);
    void turnToSource();
    void startReplayMode();
    void endReplay();

private:
    void requestConnect(const QString &port);
    // Every chunk, live or replayed, with its arrival time (µs; a replay's are the recording's).
    void takeChunk(const QByteArray &data, qint64 arrivalMicros);
    void showHeight(const HeightSession::Height &height);
    // The picture scheduler and the height plot that draws with it.
    void setupPlot();

    Ui::MainWindow *ui = nullptr;
    SerialTop *serialTop = nullptr;
    RxLamp *rxLamp = nullptr;

    // What came from the source; the plot, the label and the CSV export show or read it.
    HeightSession *session = nullptr;

    ReplotThrottle *scheduler = nullptr;
    HeightPlot *heightPlot = nullptr;

    WindowShell *shell = nullptr;

    PacedUpdate *heightShown = nullptr;
    // From the replay's start, as the link says it, to its end.
    bool replaying = false;
    // Where the live chunk being handled arrived (µs of the steady clock).
    qint64 arrivalMicros = 0;
    float shownHeight = 0;
};

#endif // MAINWINDOW_H

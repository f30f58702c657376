// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef REPLAYBAR_H
#define REPLAYBAR_H

#include <QString>
#include <QTimer>
#include <QVector>
#include <QWidget>

class CaptureControls;
class CapturePlayer;
class QShortcut;

namespace Ui {
class ReplayBar;
}

// The bar of an open recording: play and pause, the speed, the position over the recording's own
// time with its troubles marked, steps, the troubles one by one, a typed time, and closing the
// recording. Its keys act in the whole window while it is shown: ←/→ a second, Shift+←/→ a step,
// Home/End, PgUp/PgDown the troubles. GUI thread only.
class ReplayBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int refreshMs = 100;
    static constexpr qint64 keyStepMicros = 1000000;

    ReplayBar(CaptureControls *controls, QWidget *window);
    ~ReplayBar() override;

    // The position as shown: the recording's wall-clock time and the time since its start.
    QString positionText() const;
    // Seeks to a typed moment (see CaptureTime); false, with a log line, if it is not one.
    bool goTo(const QString &text);
    void nextProblem();
    void previousProblem();
    void moveBy(qint64 micros);
    // The link has handled and reported every chunk up to the replay's position.
    void showPositioned();

signals:
    // Shown while a recording is open: its host (the window's tool bar) follows.
    void wanted(bool shown);
    void logLine(QString text);
    // The window shows the state at the position of a seek, a step or a pause at a moment.
    void positioned(qint64 micros);

private:
    void openChanged(bool open);
    void indexReady();
    void refresh();
    void showPaused(bool paused);
    void goToProblem(int mark);
    void seekToSlider(int value);
    QString wallClock(qint64 micros, bool withDate) const;

    Ui::ReplayBar *ui = nullptr;
    CaptureControls *controls = nullptr;
    CapturePlayer *player = nullptr;
    QVector<QShortcut *> keys;
    QTimer refreshTimer;
    qint64 firstMicros = 0;
};

#endif // REPLAYBAR_H

// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CAPTURECONTROLS_H
#define CAPTURECONTROLS_H

#include <QObject>
#include <QPointer>
#include <QString>

class CapturePlayer;
class CaptureRecorder;
class QAction;
class QActionGroup;
class QLabel;
class QMainWindow;
class QMenu;
class QToolButton;
class StatusLine;

// The window's "Запись" menu (in the menu bar, or behind a status-bar button in a window without
// one): recording the received bytes into a capture file and playing one back, with the choice
// of speed. A status-bar field shows the recording's size; the status line shows the replay's
// progress in the link's place. The window feeds the recorder and takes the player's chunks.
class CaptureControls : public QObject
{
    Q_OBJECT

public:
    CaptureControls(QMainWindow *window, StatusLine *status);

    CaptureRecorder *recorder() const { return captureRecorder; }
    CapturePlayer *player() const { return capturePlayer; }
    QMenu *menu() const { return captureMenu; }
    QString fieldText() const;

    // An object living in the link's thread. A replay then ends a recording only after every
    // chunk the link handed on before it closed, so that the recording keeps them.
    void setLinkObject(QObject *object) { linkObject = object; }

    double replaySpeed() const { return speed; }
    // Speeds the menu does not offer are added to it.
    void setReplaySpeed(double value);

public slots:
    void chooseRecording();
    void chooseReplay();

signals:
    void logLine(QString text);

private:
    QAction *addSpeed(double value);
    void updateField();
    void endRecordingForReplay();

    QMainWindow *window = nullptr;
    CaptureRecorder *captureRecorder = nullptr;
    CapturePlayer *capturePlayer = nullptr;
    QMenu *captureMenu = nullptr;
    QToolButton *button = nullptr;
    QMenu *speedMenu = nullptr;
    QActionGroup *speeds = nullptr;
    QAction *recordAction = nullptr;
    QAction *stopRecordAction = nullptr;
    QAction *replayAction = nullptr;
    QAction *stopReplayAction = nullptr;
    QLabel *field = nullptr;
    QPointer<QObject> linkObject;
    double speed = 1;
    qint64 recordedBytes = 0;
};

#endif // CAPTURECONTROLS_H

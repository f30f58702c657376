// SPDX-License-Identifier: GPL-3.0-or-later
#include "linkview/capturecontrols.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>

#include "capture/captureplayer.h"
#include "capture/capturerecorder.h"
#include "files/savename.h"
#include "linkview/statusline.h"

namespace {

// Builds the menu for recording received bytes and replaying a capture, and keeps its actions and
// the status field in step with the recorder and the player. The two choosers pass a file name on
// to those objects, whose signals then switch the stop actions and refresh the field. A replay
// about to start first ends a running recording, by way of the link's thread when there is a link
// object, so that chunks already on their way are still recorded.
QString sizeText(qint64 bytes)
{
    // The switch to the larger unit comes at 1048576 bytes: 1536 bytes read as 1.5 of the smaller
    // unit, 1572864 as 1.50 of the larger.
    if (bytes < 1024 * 1024)
        return QCoreApplication::translate("CaptureControls", "%1 КБ")
                .arg(QString::number(double(bytes) / 1024.0, 'f', 1));
    return QCoreApplication::translate("CaptureControls", "%1 МБ")
            .arg(QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 2));
}

} // namespace

CaptureControls::CaptureControls(QMainWindow *window, StatusLine *status)
    : QObject(window)
    , window(window)
{
    captureRecorder = new CaptureRecorder(this);
    capturePlayer = new CapturePlayer(this);
    field = status->addField();

    captureMenu = new QMenu(tr("&Запись"), window);
    // Asks for menuWidget() because QMainWindow::menuBar() would create a bar where the window has
    // none, and the status-bar branch would never be taken.
    if (auto *bar = qobject_cast<QMenuBar *>(window->menuWidget())) {
        // Before the last menu ("Справка"), which stays last.
        const QList<QAction *> top = bar->actions();
        // With a null action insertMenu() appends, which covers an empty bar.
        bar->insertMenu(top.isEmpty() ? nullptr : top.last(), captureMenu);
    } else {
        // A window without a menu bar gets a button in the status bar; a new menu bar would take
        // its height from the window's contents.
        button = new QToolButton(window->statusBar());
        button->setObjectName(QStringLiteral("toolButton_capture"));
        button->setText(tr("Запись"));
        button->setToolTip(tr("Запись принятых байтов и воспроизведение записи"));
        button->setPopupMode(QToolButton::InstantPopup);
        button->setAutoRaise(true);
        button->setMenu(captureMenu);
        // No taller than the text fields, so the status bar keeps its height.
        button->setMaximumHeight(field->sizeHint().height());
        window->statusBar()->addPermanentWidget(button);
    }
    recordAction = captureMenu->addAction(tr("Записывать принятые байты…"), this, &CaptureControls::chooseRecording);
    stopRecordAction = captureMenu->addAction(tr("Остановить запись"), captureRecorder, &CaptureRecorder::stop);
    captureMenu->addSeparator();
    replayAction = captureMenu->addAction(tr("Открыть запись…"), this, &CaptureControls::chooseReplay);
    speedMenu = captureMenu->addMenu(tr("Скорость воспроизведения"));
    speeds = new QActionGroup(this);
    // Zero stands for the whole recording at once. The values are kept as action data, where
    // setReplaySpeed() looks them up.
    for (const double s : {1.0, 2.0, 5.0, 10.0, 100.0, 0.0})
        addSpeed(s);
    // Has to follow the loop: with no entries yet it would find no match and add a second ×1
    // entry.
    setReplaySpeed(1);
    stopReplayAction = captureMenu->addAction(tr("Остановить воспроизведение"), capturePlayer, &CapturePlayer::stop);
    // From here on the stop actions change only through the signals of the recorder and the player
    // connected below.
    stopRecordAction->setEnabled(false);
    stopReplayAction->setEnabled(false);

    connect(captureRecorder, &CaptureRecorder::logLine, this, &CaptureControls::logLine);
    connect(capturePlayer, &CapturePlayer::logLine, this, &CaptureControls::logLine);
    connect(captureRecorder, &CaptureRecorder::recordingChanged, this, [this](bool on) {
        recordAction->setEnabled(!on);
        stopRecordAction->setEnabled(on);
        updateField();
    });
    // The size is stored because updateField() also runs on recordingChanged, which carries no
    // byte count.
    connect(captureRecorder, &CaptureRecorder::sizeChanged, this, [this](qint64 bytes) {
        recordedBytes = bytes;
        updateField();
    });
    // The replay's progress goes with its name in the link's place.
    // Connected before the window's own handler: the recording ends before the replay disconnects
    // the link, so that it holds the live session only.
    connect(capturePlayer, &CapturePlayer::aboutToStart, this, [this] {
        endRecordingForReplay();
        stopReplayAction->setEnabled(true);
    });
    connect(capturePlayer, &CapturePlayer::progress, status, &StatusLine::setReplayProgress);
    // Asks the player instead of just disabling: a replay that has finished may still be open, and
    // then it can still be stopped.
    connect(capturePlayer, &CapturePlayer::finished, this,
            [this] { stopReplayAction->setEnabled(capturePlayer->isOpen()); });
    connect(capturePlayer, &CapturePlayer::openChanged, stopReplayAction, &QAction::setEnabled);
}

// Runs inside the player's aboutToStart signal. With a link object the recording is still on when
// this returns and ends later, after two or three passes through event queues.
void CaptureControls::endRecordingForReplay()
{
    if (!captureRecorder->isRecording())
        return;
    // With no link thread there are no queued chunks to wait for, so the recording ends at once.
    if (!linkObject) {
        captureRecorder->stopForReplay();
        return;
    }
    // First behind the window's own handler of the replay's start, which asks the link to close;
    // then once through the link's thread, behind that close and every chunk handed on before it.
    const QString name = captureRecorder->fileName();
    QMetaObject::invokeMethod(
            this,
            [this, name] {
                // A local copy lets the lambda that runs in the link's thread use the recorder's
                // pointer without going through this object. There it only posts; the stop itself
                // runs in the recorder's own thread.
                CaptureRecorder *target = captureRecorder;
                const auto stop = [target, name] {
                    // Not a recording the operator began meanwhile.
                    if (target->isRecording() && target->fileName() == name)
                        target->stopForReplay();
                };
                // Looked at again because the link object may have been destroyed while this call
                // was queued; the QPointer is null then.
                if (!linkObject) {
                    stop();
                    return;
                }
                QMetaObject::invokeMethod(
                        linkObject.data(),
                        [target, stop] { QMetaObject::invokeMethod(target, stop, Qt::QueuedConnection); },
                        Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
}

// Adds one checkable entry to the speed group, which is exclusive by default, so ticking one entry
// unticks the others. Up to four significant digits are shown: 2.5 gives ×2.5.
QAction *CaptureControls::addSpeed(double value)
{
    const QString text = value <= 0 ? tr("Сразу целиком")
            : value == 1            ? tr("Как записано (×1)")
                                    : tr("×%1").arg(QString::number(value, 'g', 4));
    QAction *action = speedMenu->addAction(text);
    action->setCheckable(true);
    action->setData(value);
    speeds->addAction(action);
    // The triggered signal comes from the operator's choice and not from setChecked(), so
    // setReplaySpeed() has to store the speed itself.
    connect(action, &QAction::triggered, this, [this, value] { speed = value; });
    return action;
}

void CaptureControls::setReplaySpeed(double value)
{
    // Negative values become 0, the entry that plays everything at once.
    speed = qMax(0.0, value);
    for (QAction *action : speeds->actions()) {
        // Exact comparison works here, as the data holds the very double given to addSpeed(). A
        // speed of 3 matches no standard entry, so it gets its own, and a second call with 3 finds
        // that one.
        if (action->data().toDouble() == speed) {
            action->setChecked(true);
            return;
        }
    }
    addSpeed(speed)->setChecked(true);
}

QString CaptureControls::fieldText() const
{
    return field->text();
}

// Outside a recording both the text and the tooltip are emptied, so no old size or file name stays
// behind.
void CaptureControls::updateField()
{
    field->setText(captureRecorder->isRecording() ? tr("Запись: %1").arg(sizeText(recordedBytes)) : QString());
    field->setToolTip(captureRecorder->isRecording() ? QDir::toNativeSeparators(captureRecorder->fileName())
                                                     : QString());
}

void CaptureControls::chooseRecording()
{
    const QString suggested = QDir::current().filePath(SaveName::stamped(QStringLiteral("rx.vcap")));
    const QString name = QFileDialog::getSaveFileName(window, tr("Записывать принятые байты"), suggested,
                                                      tr("Записи принятых байтов (*.vcap);;Все файлы (*)"));
    // The dialog returns an empty name when it is cancelled; nothing changes then.
    if (!name.isEmpty())
        captureRecorder->start(name);
}

void CaptureControls::chooseReplay()
{
    const QString name = QFileDialog::getOpenFileName(window, tr("Открыть запись"), QString(),
                                                      tr("Записи принятых байтов (*.vcap);;Все файлы (*)"));
    // The replay starts with the speed ticked at this moment.
    if (!name.isEmpty())
        capturePlayer->start(name, speed);
}

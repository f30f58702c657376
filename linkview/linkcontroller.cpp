// SPDX-License-Identifier: GPL-3.0-or-later
#include "linkview/linkcontroller.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSignalBlocker>

#include "capture/captureplayer.h"
#include "linkview/autoreconnect.h"
#include "linkview/capturecontrols.h"
#include "linkview/portlock.h"
#include "linkview/staleview.h"
#include "linkview/statusline.h"
#include "log/logpane.h"
#include "serial/linkmessages.h"
#include "serial/serialtopbase.h"

LinkController::LinkController(const Widgets &parts, StatusLine *status, LogPane *log, CaptureControls *capture,
                               QObject *parent)
    : QObject(parent)
    , connectButton(parts.connectButton)
    , portBox(parts.portBox)
    , status(status)
    , pane(log)
    , capture(capture)
{
    autoReconnect = new AutoReconnect(parts.autoReconnectBox, this);
    connect(autoReconnect, &AutoReconnect::message, this, &LinkController::log);
    connect(autoReconnect, &AutoReconnect::retry, this, [this](const QString &port) {
        if (programFront.reopen)
            programFront.reopen(port);
    });
    connect(autoReconnect, &AutoReconnect::gaveUp, this, [this] {
        this->status->setDisconnected();
        showButton(false);
    });
    lock = new PortLock(parts.portBox, parts.scanButton, parts.connectButton, this);
    stale = new StaleView(parts.readings, this);

    // The link and a replay do not feed the decoder together: a replay ends the live link.
    connect(capture->player(), &CapturePlayer::aboutToStart, this, [this] {
        if (connectButton->isChecked())
            connectButton->click();
    });
}

void LinkController::attach(SerialTopBase *top)
{
    connect(top, &SerialTopBase::serverLineSettings, this,
            [this](const QString &port, qint32 baud, int data, int parity, int stop) {
                log(LinkMessages::serverLine(port, baud, data, parity, stop));
            });
    connect(top, &SerialTopBase::serverTrouble, this, [this](const QString &port, int kind, const QString &detail) {
        log(LinkMessages::serverTrouble(port, kind, detail));
    });
    connect(top, &SerialTopBase::linkLost, this, &LinkController::tellLinkLost);
    connect(top, &SerialTopBase::openFailed, this, &LinkController::tellOpenFailure);
    autoReconnect->setLink(top);
    capture->setLinkObject(top);
}

void LinkController::request(bool connect)
{
    // Whatever the operator asks for now replaces the automatic retries.
    autoReconnect->stop();
    if (!connect) {
        status->setDisconnected();
        if (programFront.close)
            programFront.close();
        showButton(false);
        return;
    }
    capture->player()->stop();
    const QString port = portBox->currentText();
    if (port.isEmpty() && programFront.refuseEmptyPort) {
        log(tr("Нет доступных COM портов"));
        // Nothing was requested, so the button must not look connected.
        showButton(false);
        return;
    }
    linkPort = port;
    if (programFront.open)
        programFront.open(port);
    showButton(true);
}

void LinkController::showState(bool connected)
{
    status->setConnected(connected, linkPort);
    stale->setLinked(connected);
    // While the lost port is retried the button stays pressed: pressing it then is the
    // operator's disconnect. A closed port while retrying was told already.
    if (autoReconnect->retrying()) {
        if (connected)
            autoReconnect->connected();
        return;
    }
    if (programFront.tellState)
        programFront.tellState(connected);
    showButton(connected);
}

void LinkController::showButton(bool connected)
{
    // Blocked, so that showing the state sends no request.
    {
        const QSignalBlocker blocker(connectButton);
        if (programFront.showButton)
            programFront.showButton(connected);
        else
            connectButton->setChecked(connected);
    }
    lock->update();
}

void LinkController::tellOpenFailure(const QString &port, int kind, const QString &detail)
{
    // A retry that finds the port still missing is no news.
    if (autoReconnect->retrying())
        return;
    if (programFront.failureContinuesLine)
        pane->appendToLast(QStringLiteral(": ") + LinkMessages::openFailure(port, kind, detail));
    else
        log(LinkMessages::openFailureLine(port, kind, detail));
    showButton(false);
}

void LinkController::tellLinkLost(const QString &port, const QString &reason)
{
    status->setLost(reason);
    stale->linkEnded();
    log(LinkMessages::lost(port, reason));
    autoReconnect->linkLost(port);
}

void LinkController::log(const QString &line)
{
    pane->appendLine(line);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/rxlamp.h"

#include <QAbstractButton>
#include <QTimer>

RxLamp::RxLamp(QAbstractButton *lamp, QObject *parent)
    : QObject(parent)
    , lamp(lamp)
{
    timerRxByteStatus = new QTimer(this);
    timerRxByteStatus->setInterval(lampMs);
    timerRxByteStatus->setSingleShot(true);
    connect(timerRxByteStatus, &QTimer::timeout, this, &RxLamp::on_timerRxByteStatusReset);
}

void RxLamp::light()
{
    lamp->setChecked(true);
    // The timer is not restarted for each chunk (see docs/performance.md): when it fires, it
    // looks at the last chunk's time.
    sinceRx.start();
    if (!timerRxByteStatus->isActive())
        timerRxByteStatus->start(lampMs);
}

void RxLamp::on_timerRxByteStatusReset()
{
    const qint64 quiet = sinceRx.isValid() ? sinceRx.elapsed() : lampMs;
    if (quiet < lampMs) {
        timerRxByteStatus->start(int(lampMs - quiet));
        return;
    }
    lamp->setChecked(false);
}

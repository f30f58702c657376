#include "rxlamp.h"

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
    // Restarting the timer for each of up to thousands of chunks a second costs more than the
    // rest of the chunk; the running timer looks at the last chunk's time when it fires instead.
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

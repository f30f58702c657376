/*
 * Keeps asking for a lost port, with the timer itself as the state: while it runs, retries are on.
 * linkLost() starts it, connected() and stop() end it, and a tick emits retry() unless the
 * previous request is still under way in the link's thread.
 */
#include "autoreconnect.h"

#include <QAbstractButton>

AutoReconnect::AutoReconnect(QAbstractButton *checkBox, QObject *parent)
    : QObject(parent)
    , checkBox(checkBox)
{
    timer.setInterval(intervalMs);
    connect(&timer, &QTimer::timeout, this, [this] {
        if (requestPending)
            return;
        emit retry(lostPort);
        if (!link)
            return;
        // Queued behind the request in the link's thread, so it runs when the request is done.
        // The window stops that thread before this object goes.
        requestPending = true;
        // The marker goes through the link's event queue and back through this object's, so
        // requestPending is cleared in the thread that also reads it.
        QMetaObject::invokeMethod(
                link,
                [this] {
                    QMetaObject::invokeMethod(
                            this, [this] { requestPending = false; }, Qt::QueuedConnection);
                },
                Qt::QueuedConnection);
    });
    connect(checkBox, &QAbstractButton::toggled, this, [this](bool on) {
        // Stopping first means that the slots of gaveUp already see retrying() as false.
        if (!on && retrying()) {
            stop();
            emit gaveUp();
        }
    });
}

void AutoReconnect::setLink(QObject *object)
{
    link = object;
}

bool AutoReconnect::linkLost(const QString &port)
{
    if (!checkBox->isChecked())
        return false;
    lostPort = port;
    // A further loss during the retries changes the port but does not log the start again.
    if (!retrying()) {
        emit message(tr("Переподключение к порту %1 каждую секунду...").arg(port));
        timer.start();
    }
    return true;
}

void AutoReconnect::connected()
{
    if (!retrying())
        return;
    timer.stop();
    emit message(tr("Связь с портом %1 восстановлена").arg(lostPort));
}

void AutoReconnect::stop()
{
    timer.stop();
}

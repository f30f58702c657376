// SPDX-License-Identifier: GPL-3.0-or-later
#include "linkview/autoreconnect.h"

#include <QAbstractButton>

#include <chrono>

AutoReconnect::AutoReconnect(QAbstractButton *checkBox, QObject *parent)
    : QObject(parent)
    , checkBox(checkBox)
    , clock([] {
        using namespace std::chrono;
        return qint64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    })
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
        QMetaObject::invokeMethod(
                link,
                [this] {
                    QMetaObject::invokeMethod(
                            this, [this] { requestPending = false; }, Qt::QueuedConnection);
                },
                Qt::QueuedConnection);
    });
    connect(checkBox, &QAbstractButton::toggled, this, [this](bool on) {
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

void AutoReconnect::setClock(std::function<qint64()> source)
{
    clock = std::move(source);
}

bool AutoReconnect::linkLost(const QString &port)
{
    if (!checkBox->isChecked())
        return false;
    lostPort = port;
    const qint64 now = clock();
    while (!drops.isEmpty() && now - drops.first() >= dropWindowMs)
        drops.removeFirst();
    drops.append(now);
    // A link that stayed up a minute was no flapping one: the delay starts again from a second,
    // and is told again.
    if (backAt < 0 || now - backAt >= dropWindowMs)
        streak = 0;
    ++streak;
    if (streak == 1)
        toldDelayMs = 0;
    const int delay = int(qMin<qint64>(maxIntervalMs, qint64(intervalMs) << qMin(streak - 1, 16)));
    if (delay != toldDelayMs) {
        if (delay == intervalMs)
            emit message(tr("Переподключение к порту %1 каждую секунду...").arg(port));
        else
            emit message(tr("Связь с портом %1 рвётся, обрывов за минуту: %2; переподключение через %3 с "
                            "(другой клиент того же сервера? см. kickolduser в руководстве)")
                                 .arg(port)
                                 .arg(drops.size())
                                 .arg(delay / 1000));
        toldDelayMs = delay;
    }
    if (!retrying() || timer.interval() != delay)
        timer.start(delay);
    return true;
}

void AutoReconnect::connected()
{
    if (!retrying())
        return;
    timer.stop();
    backAt = clock();
    // While the link keeps dropping its returns are not told one by one; the delay line said it.
    if (toldDelayMs <= intervalMs)
        emit message(tr("Связь с портом %1 восстановлена").arg(lostPort));
}

void AutoReconnect::stop()
{
    timer.stop();
    drops.clear();
    streak = 0;
    backAt = -1;
    toldDelayMs = 0;
}

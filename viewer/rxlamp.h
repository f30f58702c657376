// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef RXLAMP_H
#define RXLAMP_H

#include <QElapsedTimer>
#include <QObject>

class QAbstractButton;
class QTimer;

// The receive lamp: lit by each chunk, dark lampMs after the last one. GUI thread only.
class RxLamp : public QObject
{
    Q_OBJECT

public:
    static constexpr int lampMs = 200;

    RxLamp(QAbstractButton *lamp, QObject *parent = nullptr);

    // A chunk arrived.
    void light();

private slots:
    void on_timerRxByteStatusReset();

private:
    QAbstractButton *lamp = nullptr;
    QElapsedTimer sinceRx;
    QTimer *timerRxByteStatus = nullptr;
};

#endif // RXLAMP_H

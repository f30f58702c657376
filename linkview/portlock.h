// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PORTLOCK_H
#define PORTLOCK_H

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QComboBox;

// Greys the port box and the scan button that refills it while the connect button is down
// (connected, connecting or retrying a lost port): the box then names the port in use, and a
// new name takes a disconnect first.
class PortLock : public QObject
{
    Q_OBJECT

public:
    PortLock(QComboBox *box, QAbstractButton *scan, QAbstractButton *connectButton, QObject *parent = nullptr);

public slots:
    // Follows the connect button; the window calls it after setting the button with its signals
    // blocked.
    void update();

private:
    QPointer<QComboBox> box;
    QPointer<QAbstractButton> scan;
    QPointer<QAbstractButton> connectButton;
};

#endif // PORTLOCK_H

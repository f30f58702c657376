// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SERIALTOP_H
#define SERIALTOP_H

#include <QByteArray>
#include <QObject>
#include <QString>

#include "serial/serialportsettings.h"
#include "serial/serialtopbase.h"

// The viewer window's handle on the serial link. Lives in the worker thread; the public request
// slots run in the caller's thread and only post the work there.
class SerialTop : public SerialTopBase
{
    Q_OBJECT

public:
    // Received bytes on their way to the window's thread at most, before the line waits.
    static constexpr qint64 maxBacklogBytes = 4 * 1024 * 1024;

    SerialTop();
    ~SerialTop() override;

signals:
    void logRx(QByteArray data);
    void logRcvdData(QByteArray data);
    void modemLinesMissing(QString port);

public slots:
    void init();
    // Copies the record before it returns; the caller's record may go right after.
    void connectToDevice(serialPortSettings_t *settings);
    void disconnectFromDevice();
    void sendString(QString text);
    void sendData(QByteArray data);

private slots:
    void _connectToDevice(void *arg);
    void _disconnectFromDevice();
    void _sendString(QString text);
    void _sendData(QByteArray data);

private:
    // A replayed chunk leaves as logRx, the road of a received one.
    void takeReplayed(const QByteArray &data) override;
};

#endif // SERIALTOP_H

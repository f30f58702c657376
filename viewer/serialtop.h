#ifndef SERIALTOP_H
#define SERIALTOP_H

#include <QByteArray>
#include <QObject>
#include <QString>

#include "serialportsettings.h"

class SerialWorker;

// The viewer window's handle on the serial link. Lives in the worker thread; the public request
// slots run in the caller's thread and only post the work there.
class SerialTop : public QObject
{
    Q_OBJECT

public:
    SerialTop();
    ~SerialTop() override;

signals:
    void logInfo(QString message);
    void logWarning(QString message);
    void logError(QString message);
    void logTx(QByteArray data);
    void logRx(QByteArray data);
    void logRcvdData(QByteArray data);
    void connectedChanged(bool state);
    void increaseTxCount(int count);
    void increaseRxCount(int count);
    // Forwarded from the worker: see SerialWorker::chunkArrived.
    void chunkArrived(qint64 firstReadNs, int bytes);
    // The open port failed and was closed by the worker; followed by connectedChanged(false).
    void linkLost(QString port, QString reason);
    // `kind` is a SerialWorker::OpenFailure.
    void openFailed(QString port, int kind, QString detail);
    void modemLinesMissing(QString port);
    // Forwarded from the worker: see SerialWorker::serverLineSettings.
    void serverLineSettings(QString port, qint32 baudRate, int dataBits, int parity, int stopBits);
    // Once for each disconnectFromDevice, after the last bytes read from the port went out.
    void disconnectDone();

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
    SerialWorker *worker = nullptr;
    // The port of the last connect request, named in the link reports.
    QString portName;
};

#endif // SERIALTOP_H

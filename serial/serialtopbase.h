#ifndef SERIALTOPBASE_H
#define SERIALTOPBASE_H

#include <QByteArray>
#include <QObject>
#include <QString>

class SerialWorker;

// What both windows' handles on the link share. The object lives in the link's thread: the
// worker it starts there belongs to that thread and goes with it, and the worker's reports that
// need no decoding are relayed as they come, link reports with the port they concern.
class SerialTopBase : public QObject
{
    Q_OBJECT

public:
    SerialTopBase();
    ~SerialTopBase() override;

signals:
    void logInfo(QString message);
    void logWarning(QString message);
    void logError(QString message);
    void logTx(QByteArray data);
    void increaseTxCount(int count);
    void increaseRxCount(int count);
    // Forwarded from the worker: see SerialWorker::chunkArrived.
    void chunkArrived(qint64 firstReadNs, int bytes);
    void connectedChanged(bool state);
    // The open port failed and was closed by the worker; followed by connectedChanged(false).
    void linkLost(QString port, QString reason);
    // `kind` is a SerialWorker::OpenFailure.
    void openFailed(QString port, int kind, QString detail);
    // Forwarded from the worker: see SerialWorker::serverLineSettings.
    void serverLineSettings(QString port, qint32 baudRate, int dataBits, int parity, int stopBits);

protected:
    // Called in the link's thread. Received bytes, open failures and losses are left to the caller.
    SerialWorker *startWorker(int gatherMs);

    SerialWorker *worker = nullptr;
    // The port of the last connect request, named in the link reports.
    QString portName;
};

#endif // SERIALTOPBASE_H

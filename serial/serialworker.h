#ifndef SERIALWORKER_H
#define SERIALWORKER_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSerialPort>
#include <QString>

class QSocketNotifier;
class QTimer;

#include "serialportsettings.h"

// Owns one serial port and turns every outcome into a message on logInfo, logWarning or logError.
// Lives in, and is only used from, the thread that created it.
class SerialWorker : public QObject
{
    Q_OBJECT

public:
    // Why a port could not be opened; carried as an int by openFailed.
    enum OpenFailure { NoSuchPort, PortBusy, PermissionDenied, OtherOpenFailure };
    Q_ENUM(OpenFailure)

    // Bytes that arrive within this time of the last hand-over wait for the next one, unless
    // less than a millisecond of the wait is left; while the device goes on sending, the line
    // is read once a period. The default; see setGatherMs.
    static constexpr int gatherMs = 5;

    SerialWorker();
    ~SerialWorker() override;

    // A longer period means fewer wake-ups of this thread and of the one the bytes go to, and
    // up to as much more delay. Set before the port is opened.
    void setGatherMs(int ms);

    // 0 opened; 10 configuration error; 11 already open; 12 open error.
    int openPort(serialPortSettings_t *settings);
    void closePort();
    // 0 written; -1 the port refused the write.
    int writeData(const QByteArray &data);
    int sendString(const QString &text);
    int sendData(const QByteArray &data);

signals:
    void logInfo(QString message);
    void logWarning(QString message);
    void logError(QString message);
    void logTx(QByteArray data);
    void logRx(QByteArray data);
    void bytesReceived(qlonglong);
    void bytesTransmitted(qlonglong);
    void connectedChanged(bool state);
    void increaseTxCount(int count);
    void increaseRxCount(int count);
    // With each hand-over: when its first bytes were read, in ns of std::chrono::steady_clock, or
    // for bytes the line kept while it was not watched, the last moment it was read before them.
    // Gathered bytes wait up to the gathering period before they are handed on; a measurement
    // counts from here.
    void chunkArrived(qint64 firstReadNs, int bytes);
    void serialPortClosed();
    // The open port failed (the device went away, say) and has been closed. Once per loss,
    // followed by connectedChanged(false).
    void linkLost(QString reason);
    // Emitted inside openPort when the open itself fails; `kind` is an OpenFailure.
    void openFailed(int kind, QString detail);
    // The opened line cannot raise DTR: a virtual line, or an adapter without modem lines.
    void modemLinesMissing();

private slots:
    void onReadyRead();
    void onPortError(QSerialPort::SerialPortError error);
    void onPortWriteTimeout();

private:
    static bool endsTheLink(QSerialPort::SerialPortError error);
    OpenFailure classifyOpenFailure(QSerialPort::SerialPortError error) const;
    void finishLoss();
    void deliver();
    void handOver(bool keepPolling);
    void pauseReading();
    QByteArray takeWaiting();
    void resumeReading();

    QSerialPort *port = nullptr;
    QTimer *gatherTimer = nullptr;
    int gatherPeriod = gatherMs;
    QElapsedTimer sinceDelivery;
    QPointer<QSocketNotifier> pausedNotifier;
    qint64 firstReadNs = 0;
    bool opening = false;
    bool raisingDtr = false;
    bool dtrUnsupported = false;
    // Set from the first error of a loss until the queued close has run.
    bool lossPending = false;
    QString lossReason;
};

#endif // SERIALWORKER_H

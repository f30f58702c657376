// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SERIALWORKER_H
#define SERIALWORKER_H

#include <QAbstractSocket>
#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSerialPort>
#include <QString>

#include <atomic>
#include <memory>

class QIODevice;
class QSocketNotifier;
class QTcpSocket;
class QTimer;

#include "serial/serialportsettings.h"
#include "serial/telnetcomport.h"

// Owns one serial port and turns every outcome into a message on logInfo, logWarning or logError.
// A port name "tcp://HOST:PORT" opens a TCP connection to a serial server instead, whose bytes go
// the same way as the port's; "rfc2217://HOST:PORT" does the same with telnet and the COM-port
// control option, and asks the server for its line settings. Lives in, and is only used from, the thread that created it.
class SerialWorker : public QObject
{
    Q_OBJECT

public:
    // Why a port could not be opened; carried as an int by openFailed.
    enum OpenFailure {
        NoSuchPort,
        PortBusy,
        PermissionDenied,
        OtherOpenFailure,
        // A network port:
        BadAddress,
        HostNotFound,
        ServerRefused,
        ServerSilent
    };
    Q_ENUM(OpenFailure)

    // What is wrong with an RFC 2217 server; carried as an int by serverTrouble.
    enum ServerTrouble { UnendedSubnegotiation, ImplausibleSettings, SettingsUnanswered };
    Q_ENUM(ServerTrouble)

    // Bytes that arrive within this time of the last hand-over wait for the next one, unless
    // less than a millisecond of the wait is left; while the device goes on sending, the line
    // is read once a period. The default; see setGatherMs.
    static constexpr int gatherMs = 5;
    // A server that has not accepted the connection by then is given up. The default; see
    // setConnectTimeoutMs.
    static constexpr int connectTimeoutMs = 5000;
    // A server's name not resolved by then is given up, apart from the connect timeout. The
    // default; see setLookupTimeoutMs.
    static constexpr int lookupTimeoutMs = 10000;
    // An RFC 2217 server that has not answered the settings query by then is said to be silent.
    static constexpr int settingsWaitMs = 3000;
    // The most bytes handed on in one piece; more are handed on in several.
    static constexpr int maxHandOverBytes = 64 * 1024;
    // A network link with no traffic for keepAliveIdleS is probed every keepAliveIntervalS; after
    // keepAliveProbes probes without an answer it counts as lost. A quiet device keeps a link,
    // only a vanished server or network ends it.
    static constexpr int keepAliveIdleS = 5;
    static constexpr int keepAliveIntervalS = 2;
    static constexpr int keepAliveProbes = 3;

    SerialWorker();
    ~SerialWorker() override;

    // A longer period means fewer wake-ups of this thread and of the one the bytes go to, and
    // up to as much more delay. Set before the port is opened.
    void setGatherMs(int ms);
    // Runs in this thread and holds it for as long; the window's thread goes on.
    void setConnectTimeoutMs(int ms);
    // The bound of the name lookup; it too holds this thread, but ends at once when the thread is
    // asked to stop (QThread::requestInterruption), so that a closed window does not wait for it.
    void setLookupTimeoutMs(int ms);
    // Bytes handed on and not yet taken by the thread they went to, counted by whoever relays
    // them there. While more than `limit` are on their way the line is not read: a flood then
    // waits in the system's buffers (a network sender is slowed down) instead of queueing in
    // this process without end.
    void setBacklog(std::shared_ptr<std::atomic<qint64>> onTheirWay, qint64 limit);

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
    // An RFC 2217 server has reported the settings of its serial line, once per connection;
    // `parity` is a QSerialPort::Parity, `stopBits` a QSerialPort::StopBits.
    void serverLineSettings(qint32 baudRate, int dataBits, int parity, int stopBits);
    // An RFC 2217 server misbehaves, once per kind and connection, beside the warning on
    // logWarning; `kind` is a ServerTrouble, `detail` the implausible settings ("baud rate 0").
    void serverTrouble(int kind, QString detail);

private slots:
    void onReadyRead();
    void onPortError(QSerialPort::SerialPortError error);
    void onPortWriteTimeout();
    void onSocketError(QAbstractSocket::SocketError error);
    void onSocketDisconnected();

private:
    int openNetwork(const QString &name);
    // The addresses of `host`; empty with *why set when the name is not resolved.
    QList<QHostAddress> lookUp(const QString &host, QString *why, OpenFailure *kind);
    void checkServerSettings(bool waitedOut);
    int failOpen(const QString &name, OpenFailure kind, const QString &detail);
    void closeLine();
    void beginLoss(const QString &reason);
    qintptr lineHandle() const;
    QByteArray fromServer(const QByteArray &bytes);
    static bool endsTheLink(QSerialPort::SerialPortError error);
    OpenFailure classifyOpenFailure(QSerialPort::SerialPortError error) const;
    void finishLoss();
    void deliver();
    void handOver(bool keepPolling);
    void pauseReading();
    // The thread is asked to end (QThread::requestInterruption): the window is closing.
    static bool stopping();
    // At most `most` bytes; all of them when it is negative.
    QByteArray takeWaiting(qint64 most = -1);
    void resumeReading();

    QSerialPort *port = nullptr;
    QTcpSocket *socket = nullptr;
    // The one of the two that the last open used; the bytes are read from it.
    QIODevice *line = nullptr;
    int connectTimeout = connectTimeoutMs;
    int lookupTimeout = lookupTimeoutMs;
    QTimer *settingsTimer = nullptr;
    bool subnegotiationTold = false;
    bool closingSocket = false;
    TelnetComPort telnet;
    bool telnetOn = false;
    bool settingsReported = false;
    std::shared_ptr<std::atomic<qint64>> backlog;
    qint64 backlogLimit = 0;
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

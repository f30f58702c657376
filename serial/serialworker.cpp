// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serialworker.h"

#include "serial/linkmessages.h"

#include <atomic>
#include <chrono>

#include <QtGlobal>
#ifdef Q_OS_UNIX
#include <sys/ioctl.h>
#include <unistd.h>
#endif
#ifdef __GLIBC__
#include <netdb.h>
#endif

#include <QFileInfo>
#include <QHostInfo>
#include <QMetaEnum>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include "serial/linkaddress.h"
#include "serial/sockettuning.h"

namespace {

#ifdef __GLIBC__
// One request to the system's resolver, asked without blocking. A request the resolver is still
// working on when its bound passes (or the thread is to stop) cannot be taken back: it is kept on
// a list until the resolver is done with it, and freed by a later lookup of any thread.
struct PendingLookup
{
    explicit PendingLookup(const QByteArray &host)
        : name(host)
    {
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        request.ar_name = name.constData();
        request.ar_request = &hints;
    }
    ~PendingLookup()
    {
        if (request.ar_result)
            ::freeaddrinfo(request.ar_result);
    }
    PendingLookup(const PendingLookup &) = delete;
    PendingLookup &operator=(const PendingLookup &) = delete;

    static void abandon(PendingLookup *lookup)
    {
        lookup->next = abandoned.load();
        while (!abandoned.compare_exchange_weak(lookup->next, lookup)) {
        }
    }
    // Takes the whole list, frees what the resolver has finished and gives the rest back.
    static void reapFinished()
    {
        PendingLookup *lookup = abandoned.exchange(nullptr);
        while (lookup) {
            PendingLookup *following = lookup->next;
            if (::gai_error(&lookup->request) == EAI_INPROGRESS)
                abandon(lookup);
            else
                delete lookup;
            lookup = following;
        }
    }

    QByteArray name;
    addrinfo hints{};
    gaicb request{};
    PendingLookup *next = nullptr;
    static std::atomic<PendingLookup *> abandoned;
};

std::atomic<PendingLookup *> PendingLookup::abandoned{nullptr};
#endif

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
}

// The enumerator's own name, so the text matches the Qt generation in use (Qt 6 dropped
// ParityError, FramingError and BreakConditionError, and the later values moved up); a value
// the enumeration does not know is given as its number.
QString errorName(QSerialPort::SerialPortError error)
{
    const int value = static_cast<int>(error);
    const char *key = QMetaEnum::fromType<QSerialPort::SerialPortError>().valueToKey(value);
    return key ? QString::fromLatin1(key) : QString::number(value);
}

QString socketErrorName(QAbstractSocket::SocketError error)
{
    const int value = static_cast<int>(error);
    const char *key = QMetaEnum::fromType<QAbstractSocket::SocketError>().valueToKey(value);
    return key ? QString::fromLatin1(key) : QString::number(value);
}

// The device file a port name stands for, the way Qt SerialPort resolves it on Unix.
QString deviceFile(const QString &name)
{
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1String("./"))
        || name.startsWith(QLatin1String("../")))
        return name;
    return QStringLiteral("/dev/") + name;
}

} // namespace

SerialWorker::SerialWorker()
    : QObject(nullptr)
    , port(new QSerialPort(this))
    , socket(new QTcpSocket(this))
    , line(port)
{
    connect(port, &QSerialPort::bytesWritten, this, &SerialWorker::bytesTransmitted);
    connect(port, &QSerialPort::readyRead, this, &SerialWorker::onReadyRead);
    gatherTimer = new QTimer(this);
    gatherTimer->setSingleShot(true);
    gatherTimer->setTimerType(Qt::PreciseTimer);
    connect(gatherTimer, &QTimer::timeout, this, [this] { handOver(true); });
    // errorOccurred is the Qt 5.8+ name of the port's error notification.
    connect(port, &QSerialPort::errorOccurred, this, &SerialWorker::onPortError);

    connect(socket, &QTcpSocket::readyRead, this, &SerialWorker::onReadyRead);
#if QT_VERSION >= QT_VERSION_CHECK(5, 15, 0)
    connect(socket, &QTcpSocket::errorOccurred, this, &SerialWorker::onSocketError);
#else
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QTcpSocket::error), this, &SerialWorker::onSocketError);
#endif
    connect(socket, &QTcpSocket::disconnected, this, &SerialWorker::onSocketDisconnected);
    settingsTimer = new QTimer(this);
    settingsTimer->setSingleShot(true);
    connect(settingsTimer, &QTimer::timeout, this, [this] { checkServerSettings(true); });
}

SerialWorker::~SerialWorker()
{
    delete port;
    port = nullptr;
}

void SerialWorker::setGatherMs(int ms)
{
    gatherPeriod = qMax(1, ms);
}

void SerialWorker::setConnectTimeoutMs(int ms)
{
    connectTimeout = qMax(1, ms);
}

void SerialWorker::setLookupTimeoutMs(int ms)
{
    lookupTimeout = qMax(1, ms);
}

void SerialWorker::setBacklog(std::shared_ptr<std::atomic<qint64>> onTheirWay, qint64 limit)
{
    backlog = std::move(onTheirWay);
    backlogLimit = limit;
}

QList<QHostAddress> SerialWorker::lookUp(const QString &host, QString *why, OpenFailure *kind)
{
    QHostAddress literal;
    if (literal.setAddress(host))
        return {literal};
    const QString seconds = QString::number(double(lookupTimeout) / 1000.0, 'g', 3);
    const QString notResolved = tr("name %1 not resolved in %2 s").arg(host, seconds);
    *kind = HostNotFound;
    QList<QHostAddress> found;
#ifdef __GLIBC__
    auto *lookup = new PendingLookup(QUrl::toAce(host).isEmpty() ? host.toUtf8() : QUrl::toAce(host));
    PendingLookup::reapFinished();
    gaicb *list[1] = {&lookup->request};
    if (::getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) != 0) {
        delete lookup;
        *why = notResolved;
        return found;
    }
    QElapsedTimer waited;
    waited.start();
    int status = EAI_INPROGRESS;
    while ((status = ::gai_error(&lookup->request)) == EAI_INPROGRESS) {
        const qint64 left = lookupTimeout - waited.elapsed();
        if (left <= 0 || QThread::currentThread()->isInterruptionRequested()) {
            if (::gai_cancel(&lookup->request) == EAI_NOTCANCELED)
                PendingLookup::abandon(lookup);
            else
                delete lookup;
            *why = notResolved;
            return found;
        }
        // Woken by the answer, or a few times a second to look at the stop request.
        const timespec step{0, long(qMin<qint64>(left, 50)) * 1000000L};
        ::gai_suspend(list, 1, &step);
    }
    if (status == 0) {
        for (const addrinfo *a = lookup->request.ar_result; a; a = a->ai_next) {
            QHostAddress address(a->ai_addr);
            if (!address.isNull() && !found.contains(address))
                found << address;
        }
    }
    delete lookup;
    if (found.isEmpty())
        *why = status == EAI_NONAME || status == 0 ? tr("name %1 not found").arg(host) : notResolved;
#else
    const QHostInfo info = QHostInfo::fromName(host);
    found = info.addresses();
    if (found.isEmpty())
        *why = info.errorString();
#endif
    return found;
}

int SerialWorker::openPort(serialPortSettings_t *settings)
{
    if (port->isOpen() || socket->isOpen()) {
        emit logWarning(tr("Serial port is already opened"));
        return 11;
    }
    if (LinkAddress::isNetwork(settings->name))
        return openNetwork(settings->name);

    line = port;
    telnetOn = false;
    port->setPortName(settings->name);
    opening = true;
    const bool opened = port->open(QIODevice::ReadWrite);
    opening = false;
    if (!opened) {
        // The reason is read before close() can replace it.
        const QString detail = port->errorString();
        const OpenFailure kind = classifyOpenFailure(port->error());
        const QString message = tr("Serial port (%1) open error: ").arg(port->portName()) + detail;
        port->close();
        emit logError(message);
        emit openFailed(kind, detail);
        return 12;
    }
    lossPending = false;

    const bool configured = port->setBaudRate(settings->baudRate, QSerialPort::AllDirections)
            && port->setDataBits(settings->dataBits) && port->setParity(settings->parity)
            && port->setStopBits(settings->stopBits) && port->setFlowControl(settings->flowControl);
    if (!configured) {
        const QString detail = port->errorString();
        const QString message = tr("Serial port configuration error: ") + detail;
        port->close();
        emit logError(message);
        emit openFailed(OtherOpenFailure, message);
        return 10;
    }

    port->clear(QSerialPort::AllDirections);
    // A line without modem control lines refuses DTR (the port reports it twice); that is a
    // property of the line, not a failure, so it becomes one note.
    raisingDtr = true;
    dtrUnsupported = false;
    port->setDataTerminalReady(true);
    raisingDtr = false;
    if (dtrUnsupported) {
        port->clearError();
        emit logInfo(tr("Serial port %1 has no modem control lines; DTR is not raised").arg(settings->name));
        emit modemLinesMissing();
    }
    emit logInfo(tr("Serial port opened"));
    return 0;
}

int SerialWorker::openNetwork(const QString &name)
{
    const LinkAddress address = LinkAddress::parse(name);
    line = socket;
    telnetOn = false;
    if (!address.valid)
        return failOpen(name, BadAddress, QStringLiteral("expected tcp://HOST:PORT, a port from 1 to 65535"));

    // The name is looked up and the connection made here, in this thread; the window's thread
    // only waits for connectedChanged. The lookup has a bound of its own: Qt's waits for the
    // system's resolver however long it takes, whatever the connect timeout says.
    QString why;
    OpenFailure failure = HostNotFound;
    const QList<QHostAddress> addresses = lookUp(address.host, &why, &failure);
    if (addresses.isEmpty())
        return failOpen(name, failure, why);
    opening = true;
    bool connected = false;
    QElapsedTimer connecting;
    connecting.start();
    // Each address of the name in turn, as Qt does with a name, within one connect timeout.
    for (const QHostAddress &host : addresses) {
        const qint64 left = connectTimeout - connecting.elapsed();
        if (left <= 0)
            break;
        socket->connectToHost(host, address.port);
        connected = socket->waitForConnected(int(left));
        if (connected || &host == &addresses.last())
            break;
        if (socket->error() != QAbstractSocket::SocketTimeoutError)
            closeLine();
    }
    opening = false;
    if (!connected) {
        const QAbstractSocket::SocketError error = socket->error();
        QString detail = socket->errorString();
        OpenFailure kind = OtherOpenFailure;
        if (error == QAbstractSocket::HostNotFoundError) {
            kind = HostNotFound;
        } else if (error == QAbstractSocket::ConnectionRefusedError) {
            kind = ServerRefused;
        } else if (error == QAbstractSocket::SocketTimeoutError) {
            kind = ServerSilent;
            detail = QStringLiteral("no answer in %1 ms").arg(connectTimeout);
        }
        closeLine();
        return failOpen(name, kind, detail);
    }
    lossPending = false;

    // Without probes a server that vanished with its network (a pulled cable, a router that lost
    // the connection) would leave the link open and silent for hours.
    SocketTuning::keepAlive(socket, keepAliveIdleS, keepAliveIntervalS, keepAliveProbes);

    if (address.kind == LinkAddress::Rfc2217) {
        telnetOn = true;
        settingsReported = false;
        subnegotiationTold = false;
        socket->write(telnet.greeting());
        settingsTimer->start(settingsWaitMs);
    }
    emit logInfo(tr("Serial port opened"));
    return 0;
}

QByteArray SerialWorker::fromServer(const QByteArray &bytes)
{
    QByteArray reply;
    const QByteArray data = telnet.take(bytes, &reply);
    if (!reply.isEmpty())
        socket->write(reply);
    if (!subnegotiationTold && telnet.droppedSubnegotiations() > 0) {
        subnegotiationTold = true;
        emit logWarning(tr("The server sent a telnet subnegotiation without its end; it was dropped after %1 bytes "
                           "and the data after it is delivered")
                                .arg(TelnetComPort::maxSubnegotiationBytes));
        emit serverTrouble(UnendedSubnegotiation, QString::number(TelnetComPort::maxSubnegotiationBytes));
    }
    if (!settingsReported && telnet.settingsAnswered())
        checkServerSettings(false);
    return data;
}

// Once per connection: the settings the server reported, or one line on what was wrong with them.
void SerialWorker::checkServerSettings(bool waitedOut)
{
    if (settingsReported || !telnetOn || !socket->isOpen())
        return;
    settingsReported = true;
    settingsTimer->stop();
    const TelnetComPort::LineSettings &s = telnet.settings();
    if (!telnet.implausible().isEmpty()) {
        const QString detail = telnet.implausible().join(QStringLiteral(", "));
        emit logWarning(tr("The server reports implausible line settings: %1").arg(detail));
        emit serverTrouble(ImplausibleSettings, detail);
    } else if (s.complete()) {
        emit serverLineSettings(s.baudRate, s.dataBits, s.parity, s.stopBits);
    } else if (waitedOut) {
        emit logWarning(
                tr("The server did not answer the query for its line settings in %1 s").arg(settingsWaitMs / 1000));
        emit serverTrouble(SettingsUnanswered, QString::number(settingsWaitMs / 1000));
    }
}

int SerialWorker::failOpen(const QString &name, OpenFailure kind, const QString &detail)
{
    emit logError(tr("Serial port (%1) open error: ").arg(name) + detail);
    emit openFailed(kind, detail);
    return 12;
}

void SerialWorker::closeLine()
{
    if (line != socket) {
        port->close();
        return;
    }
    // Closing on purpose is not a loss.
    closingSocket = true;
    socket->abort();
    if (socket->isOpen())
        socket->close();
    closingSocket = false;
}

qintptr SerialWorker::lineHandle() const
{
    return line == socket ? socket->socketDescriptor() : qintptr(port->handle());
}

void SerialWorker::closePort()
{
    // A loss still waiting for its close is the operator's disconnect now.
    lossPending = false;
    deliver();
    closeLine();
    emit serialPortClosed();
    emit logInfo(tr("Serial port closed"));
}

int SerialWorker::writeData(const QByteArray &data)
{
    const QByteArray out = telnetOn ? TelnetComPort::escape(data) : data;
    if (line->write(out.constData(), out.size()) == -1) {
        emit logError(tr("Serial port write error: ") + line->errorString());
        return -1;
    }
    emit increaseTxCount(data.size());
    return 0;
}

int SerialWorker::sendString(const QString &text)
{
    const int rc = writeData(text.toLocal8Bit());
    if (rc != 0)
        emit logError(tr("Error (%1) occur while sending string: %2").arg(rc).arg(text));
    else
        emit logInfo(tr("Successfully send string: %1").arg(text));
    return rc;
}

int SerialWorker::sendData(const QByteArray &data)
{
    const int rc = writeData(data);
    if (rc != 0) {
        // The message shows the bytes as text up to the first zero byte.
        const QString text = data.isNull() ? QString() : QString::fromLocal8Bit(data.constData());
        emit logError(tr("Error (%1) occur while sending data: %2").arg(rc).arg(text));
    } else {
        emit logInfo(tr("%1 bytes of data successfully send").arg(data.size()));
    }
    return rc;
}

void SerialWorker::onReadyRead()
{
    // At the full line rate the reads come thousands of times a second, a few bytes each, and
    // every hand-over wakes the thread that decodes them. A read after a quiet spell is handed on
    // at once; what follows within the gathering period waits for one hand-over, which no picture
    // can tell.
    if (gatherTimer->isActive())
        return;
    firstReadNs = nowNs();
    // A device that writes about once a period lands its reads a little before or after the
    // mark; waiting out the last millisecond would cost a second wake-up for each of them.
    const qint64 since = sinceDelivery.isValid() ? sinceDelivery.elapsed() : qint64(gatherPeriod);
    if (since >= gatherPeriod - 1) {
        // A device that writes less often than once a period is best waited for.
        handOver(false);
    } else {
        gatherTimer->start(int(gatherPeriod - since));
        pauseReading();
    }
}

void SerialWorker::pauseReading()
{
#ifdef Q_OS_UNIX
    // While the bytes are gathered anyway, a device writing a few bytes at a time would wake this
    // thread for each write: the port stops watching the line and the kernel keeps what comes
    // until the hand-over. The line's read notifier is its own (the port's) or its socket
    // engine's child; without one, reads go on.
    const qintptr fd = lineHandle();
    const QList<QSocketNotifier *> notifiers = line->findChildren<QSocketNotifier *>();
    for (QSocketNotifier *notifier : notifiers) {
        if (notifier->type() == QSocketNotifier::Read && notifier->socket() == fd) {
            notifier->setEnabled(false);
            pausedNotifier = notifier;
            return;
        }
    }
#endif
}

QByteArray SerialWorker::takeWaiting(qint64 most)
{
    QByteArray waiting;
    if (!pausedNotifier || most == 0)
        return waiting;
#ifdef Q_OS_UNIX
    // What the kernel kept is taken here, behind the port's own bytes; a failed or empty read is
    // left to the port, which meets the same condition at its next read and reports it.
    int pending = 0;
    const int fd = int(lineHandle());
    if (fd >= 0 && ::ioctl(fd, FIONREAD, &pending) == 0 && pending > 0) {
        if (most > 0 && pending > most)
            pending = int(most);
        waiting.resize(pending);
        const ssize_t got = ::read(fd, waiting.data(), size_t(pending));
        waiting.resize(got > 0 ? int(got) : 0);
    }
#endif
    return waiting;
}

void SerialWorker::resumeReading()
{
    if (pausedNotifier && line->isOpen())
        pausedNotifier->setEnabled(true);
    pausedNotifier = nullptr;
}

bool SerialWorker::stopping()
{
    return QThread::currentThread()->isInterruptionRequested();
}

void SerialWorker::deliver()
{
    handOver(false);
}

void SerialWorker::handOver(bool keepPolling)
{
    gatherTimer->stop();
    if (!line->isOpen()) {
        pausedNotifier = nullptr;
        return;
    }
    // The window is closing: what the line holds is dropped, not decoded into queues no one
    // will read, and the line is not watched again.
    if (stopping()) {
        pauseReading();
        pausedNotifier = nullptr;
        return;
    }
    // The receiving thread is behind: the line waits, looked at again a period later.
    if (backlog && *backlog > backlogLimit) {
        pauseReading();
        if (pausedNotifier) {
            gatherTimer->start(gatherPeriod);
            return;
        }
    }
    // Whatever comes after this moment is left for the next hand-over. Behind a receiver that has
    // a limit, one hand-over takes no more than the limit leaves room for: a network buffer can
    // hold tens of megabytes, and all of them decoded at once would queue far more than the limit.
    const qint64 readNs = nowNs();
    const qint64 budget = backlog ? qMax<qint64>(maxHandOverBytes, backlogLimit - *backlog) : -1;
    // read(n) makes room for n bytes first: asked for no more than the port holds.
    QByteArray data = budget < 0 ? line->readAll() : line->read(qMin(budget, line->bytesAvailable()));
    data += takeWaiting(budget < 0 ? -1 : budget - data.size());
    const bool more = budget >= 0 && data.size() >= budget;
    if (line == socket && !data.isEmpty())
        SocketTuning::delayAcknowledgements(socket);
    if (telnetOn)
        data = fromServer(data);
    if (data.isEmpty()) {
        // A quiet line: the next bytes wake the thread and are handed on at once.
        resumeReading();
        return;
    }
    // A flood leaves megabytes between two hand-overs; they go on in pieces, so that a close
    // asked for meanwhile is not kept waiting until all of them are decoded.
    for (int at = 0; at < data.size(); at += maxHandOverBytes) {
        if (at > 0 && stopping())
            return;
        const QByteArray piece = at == 0 && data.size() <= maxHandOverBytes ? data : data.mid(at, maxHandOverBytes);
        emit chunkArrived(firstReadNs, piece.size());
        emit increaseRxCount(piece.size());
        emit logRx(piece);
    }
    sinceDelivery.start();
    if (!line->isOpen() || (!keepPolling && !more)) {
        resumeReading();
        return;
    }
    // A device that writes more often than once a period (bytes had to be gathered) is looked at
    // once a period instead of at each of its writes: one wake-up per hand-over. What comes
    // meanwhile is dated from this read, the earliest it can have arrived, so that a latency
    // counted from the date is never too short. Reading the port's buffer has turned its notifier
    // back on.
    // Bytes left behind by the limit may sit in the port's own buffer, which no notifier announces.
    pauseReading();
    if (pausedNotifier || more) {
        firstReadNs = readNs;
        gatherTimer->start(gatherPeriod);
    }
}

void SerialWorker::onPortError(QSerialPort::SerialPortError error)
{
    if (static_cast<int>(error) <= 0)
        return;
    if (raisingDtr && error == QSerialPort::UnsupportedOperationError) {
        dtrUnsupported = true;
        return;
    }
    // The port goes on reporting until the queued close runs; the loss is told once.
    if (lossPending)
        return;

    if (!opening && port->isOpen() && endsTheLink(error)) {
        if (error == QSerialPort::PermissionError)
            emit logError(tr("Serial port PermissionError. Serial port closed"));
        emit logError(tr("Serial port error: %1").arg(errorName(error)));
        beginLoss(LinkMessages::portLoss(error, port->errorString()));
        return;
    }

    // A failed open is reported by openPort and openFailed; there was no link to drop.
    if (error == QSerialPort::PermissionError && !opening) {
        port->close();
        emit logError(tr("Serial port PermissionError. Serial port closed"));
        emit connectedChanged(false);
    }
    emit logError(tr("Serial port error: %1").arg(errorName(error)));
}

bool SerialWorker::endsTheLink(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
    case QSerialPort::PermissionError:
    case QSerialPort::ReadError:
    case QSerialPort::ResourceError:
        return true;
    default:
        return false;
    }
}

SerialWorker::OpenFailure SerialWorker::classifyOpenFailure(QSerialPort::SerialPortError error) const
{
    const QString name = port->portName();
    const QFileInfo file(deviceFile(name));
    if (name.isEmpty() || error == QSerialPort::DeviceNotFoundError || !file.exists() || file.isDir())
        return NoSuchPort;
    if (error == QSerialPort::PermissionError) {
        // Qt reports a lock held by another program and a refused open alike; the file's
        // permissions tell them apart.
        if (!file.isReadable() || !file.isWritable())
            return PermissionDenied;
        return PortBusy;
    }
    return OtherOpenFailure;
}

void SerialWorker::beginLoss(const QString &reason)
{
    lossPending = true;
    lossReason = reason;
    // Closed from the event loop, not from inside the line's own notification.
    QMetaObject::invokeMethod(this, &SerialWorker::finishLoss, Qt::QueuedConnection);
}

void SerialWorker::onSocketError(QAbstractSocket::SocketError error)
{
    // A failed connect is reported by openPort; a deliberate close is no loss.
    if (opening || closingSocket || lossPending || line != socket || !socket->isOpen())
        return;
    emit logError(tr("Network port error: %1").arg(socketErrorName(error)));
    beginLoss(LinkMessages::serverLoss(error, socket->errorString()));
}

void SerialWorker::onSocketDisconnected()
{
    // The server usually says why with an error first; this catches a close without one.
    if (opening || closingSocket || lossPending || line != socket || !socket->isOpen())
        return;
    emit logError(tr("Network port error: %1").arg(socketErrorName(QAbstractSocket::RemoteHostClosedError)));
    beginLoss(LinkMessages::serverLoss(QAbstractSocket::RemoteHostClosedError, QString()));
}

void SerialWorker::finishLoss()
{
    if (!lossPending)
        return;
    lossPending = false;
    deliver();
    closeLine();
    emit serialPortClosed();
    emit linkLost(lossReason);
    emit connectedChanged(false);
}

void SerialWorker::onPortWriteTimeout()
{
    emit logError(tr("COM port writing timeout"));
}

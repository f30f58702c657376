// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DEVICESTREAMER_H
#define DEVICESTREAMER_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QObject>
#include <QRandomGenerator>
#include <QSerialPort>
#include <QTcpServer>
#include <QTimer>
#include <QVector>

#include <memory>

#include "capture/capturereader.h"
#include "tools/devsim/devicemodel.h"
#include "tools/devsim/faultinjector.h"
#include "tools/devsim/simoptions.h"

// Sends the simulated device's bytes at the requested pace, to a serial port, standard output or
// the clients of a TCP port.
class DeviceStreamer : public QObject
{
    Q_OBJECT

public:
    explicit DeviceStreamer(const SimOptions &options, QObject *parent = nullptr);

    // Opens the output; false with a message in *error when it cannot.
    bool open(QString *error);
    // With --listen the stream starts when the first client connects.
    void start();
    QString summary() const;

signals:
    void finished(int exitCode);

private:
    bool loadCapture(QString *error);
    void tickCapture(double elapsed);
    void tick();
    void produce(double elapsed);
    // Hands bytes to the output, or with --even-bytes to the queue the line's pace empties.
    void send(const QByteArray &bytes);
    void write(const QByteArray &bytes);
    void drainEvenly(double elapsed);
    // Ends once the queued bytes are out; finishNow() ends at once.
    void finish(int exitCode);
    void finishNow(int exitCode);
    bool backlogged() const;
    void acceptClients();
    void beginStream();

    SimOptions options;
    DeviceModel model;
    FaultInjector faults;
    QRandomGenerator chunkRandom;
    QSerialPort port;
    QFile out;
    QTcpServer server;
    QList<QTcpSocket *> clients;
    bool started = false;
    QByteArray replayBytes;
    qint64 replayPos = 0;
    // A capture file: its chunks and their times, sent at the recorded pace.
    bool capture = false;
    QVector<CaptureReader::Record> captureRecords;
    int captureNext = 0;
    qint64 captureLoopMicros = 0;
    QString captureWarning;
    QTimer timer;
    QElapsedTimer clock;
    qint64 messagesSent = 0;
    qint64 messagesDropped = 0;
    qint64 bytesSent = 0;
    bool stopping = false;
    QByteArray evenQueue;
    qint64 evenWritten = 0; // bytes written by the even pace since the start
    bool draining = false;  // everything is produced; the queue is still being written
};

#endif // DEVICESTREAMER_H

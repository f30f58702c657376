// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SERIALTOP_H
#define SERIALTOP_H

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QString>
#include <QVector>

#include "serial/linkcounters.h"
#include "serial/serialtopbase.h"
#include "viewer_ext/trackerframedecoder.h"

class QTimer;

// The window's handle on the serial link. Lives in the worker thread: the public connect and
// disconnect slots only post the work there, everything else runs there.
class SerialTop : public SerialTopBase, private TrackerFrameDecoder::Sink
{
    Q_OBJECT

public:
    SerialTop();
    ~SerialTop() override;

    static constexpr int maxObjects = 256;
    // Received bytes whose frames are on their way to the window's thread at most, before the
    // line waits: about 75,000 frames' signals.
    static constexpr qint64 maxBacklogBytes = 1024 * 1024;
    // While the device streams, the line is read about once a picture: the window wakes once for
    // each, not seven times. A little longer than the pictures' frame, so that each hand-over
    // finds the next picture due and is shown at once; the slowest frames then wait no longer
    // for the screen than when it was read more often and waited for the picture instead.
    static constexpr int handOverMs = 35;
    // The pictures' frame while it streams (see ReplotThrottle::keepStepWithHandOvers).
    static constexpr int pictureFrameMs = 33;

    // Bytes of the frame being collected; the decoder keeps it at 14 at most.
    int RxBufferSize() const { return decoder.bufferedBytes(); }
    const TrackerFrameDecoder &Decoder() const { return decoder; }

signals:
    void logRcvdData(QByteArray data);
    void appendLog(QString s, bool new_line, QColor color);
    // A copy of the reported entries: the decoder goes on overwriting its own arrays.
    void rcvObjs(QVector<int> id, QVector<float> r, QVector<float> v, QVector<float> snr, int size);
    void rcvSels(int id, float r, float v, float snr);
    void rcvNewMeas();
    // The decoder's totals, a few times a second while they change.
    void countersChanged(LinkCounters counters);

public slots:
    void ConnectToPort(QString name_port);
    void DisconnectFromPort();
    void SetLogRxByteEn(int state);
    void SetLogTxByteEn(int state);
    void Init();
    // The same open without the log lines, for the automatic retries after a lost link; a failed
    // retry is reported by nothing, a good one by connectedChanged(true).
    void ReconnectToPort(QString name_port);

private slots:
    void _logRx(QByteArray data);
    static uchar _calcCRC(QByteArray data);
    void _connectToPort(QString name_port);
    void _disconnectFromPort();
    void _reconnectToPort(QString name_port);

private:
    int openPort(const QString &name_port);
    void _parseRxData(const QByteArray &data);
    void takeReplayed(const QByteArray &data) override;
    // A replay starts: the decoder is reset and the counters before it reported.
    void resetDecoding() override;
    void resetDecoder();
    void reportNow() override { reportCounters(); }
    void onOpenFailed(int kind, const QString &detail);
    void onLinkLost(const QString &reason);
    void reportCounters();
    void frameDecoded(const uchar *frame) override;
    void candidateFailed(TrackerFrameDecoder::Failure failure, const uchar *candidate) override;
    void reportObjects();
    void closeMeasurement();
    // The kinds of line that a flood of bad input could repeat hundreds of times a second.
    enum class Trouble { EndSequence, Checksum, ShortMeasurement, ExtraObjects, Count };
    void troubleLine(Trouble kind, const QString &text);
    void sayHeldTrouble();

    bool logRxByteEn = false;
    bool logTxByteEn = false;
    bool connected = false;
    int openFailureKind = -1;
    QString openFailureDetail;

    TrackerFrameDecoder decoder;
    int objId[maxObjects] = {};
    float objR[maxObjects] = {};
    float objV[maxObjects] = {};
    float objSnr[maxObjects] = {};
    int objCount = 0;
    int objTotal = 0;
    // A header was decoded since the decoder was last reset: objects before it are the tail of a
    // measurement joined midway, not extras.
    bool headerSeen = false;
    int extraObjects = 0;

    // The first few trouble lines of a second go out as they are; the rest are held and told as
    // one line when the second is over.
    static constexpr int troubleLinesPerSecond = 5;
    qint64 troubleWindowStartMs = -1;
    int troubleLines = 0;
    qint64 heldTrouble[int(Trouble::Count)] = {};
    QTimer *troubleTimer = nullptr;

    QColor logColor = QColor(255, 255, 255, 255);

    LinkCounters counters;
    LinkCounters reported;
    QTimer *countersTimer = nullptr;
};

#endif // SERIALTOP_H

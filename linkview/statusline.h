// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef STATUSLINE_H
#define STATUSLINE_H

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include "serial/linkcounters.h"

class QLabel;
class QStatusBar;

// The status bar of both windows: link state, counters since the operator's last connect, frame
// rate and the age of the last valid frame, which turns into a warning after a silence while
// connected. Counters are pushed in whenever the decoder reports them; the line redraws itself a
// few times a second. Where the bar is too narrow, fields give way by rank: the age and the rate
// first, then the port's folder, the other counters, and last the middle of the port's name; the
// link state and the no-data warning are never cut, and the whole line is the bar's tooltip.
class StatusLine : public QObject
{
    Q_OBJECT

public:
    enum Field { CrcErrors = 0x1, EndErrors = 0x2, Resyncs = 0x4 };
    Q_DECLARE_FLAGS(Fields, Field)

    static constexpr int refreshMs = 250;
    static constexpr int silenceMs = 2000;

    // `records` names the units "records" instead of "frames" (the viewer's height records).
    StatusLine(QStatusBar *bar, Fields fields, bool records = false);

    // One more label for the caller to fill, shown before the age of the last frame.
    QLabel *addField();

    // The whole line, every field and the whole port name, fields separated by " | ".
    QString text() const;
    // What the bar shows at its present width, in the same form.
    QString shownText() const;
    bool warnsNoData() const;
    LinkCounters shown() const { return sinceConnect(); }

public slots:
    void setCounters(const LinkCounters &counters);
    // The operator's connect starts new counts; a connect after a lost link goes on counting.
    void setConnected(bool connected, const QString &port);
    void setLost(const QString &reason);
    // The operator asked to disconnect.
    void setDisconnected();
    // A recording is played into the window: new counts, as after a connect.
    void setReplaying(const QString &name);
    // A replay that starts within its recording: the counts shown include `before`, what came
    // before that place.
    void countFrom(const LinkCounters &before);
    void setReplayEnded();
    // How much of the recording has been played, 0..1000.
    void setReplayProgress(int permille);
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Link { Disconnected, Connected, Lost, Replay };
    // How the detail of the state (a port, a file, a reason) may be shortened.
    enum class Detail { None, Port, File, Text };

    QLabel *addLabel();
    LinkCounters sinceConnect() const;
    void setState(const QString &format, const QString &detail, Detail kind);
    // Which fields the bar shows and how much of the state's detail, for its present width.
    void arrange();
    // The rank at which a field gives way, lower first; -1 for never.
    int rankOf(const QLabel *label) const;
    QString stateText(int stage, int width) const;
    QString stateWith(const QString &detail) const;

    QStatusBar *bar = nullptr;
    QWidget *box = nullptr;
    Fields fields;
    bool records = false;
    QLabel *stateLabel = nullptr;
    QLabel *bytesLabel = nullptr;
    QLabel *framesLabel = nullptr;
    QLabel *rateLabel = nullptr;
    QLabel *crcLabel = nullptr;
    QLabel *endLabel = nullptr;
    QLabel *resyncLabel = nullptr;
    QLabel *ageLabel = nullptr;
    QList<QLabel *> order;

    Link link = Link::Disconnected;
    QString port;
    QString lostReason;
    QString stateFormat;
    QString stateDetail;
    Detail stateKind = Detail::None;
    bool alarm = false;
    int replayPermille = 0;
    LinkCounters latest;
    LinkCounters base;
    bool framesSeen = false;
    QElapsedTimer sinceFrame; // since the last rise of the frame count, or the connect
    QElapsedTimer sinceBytes; // since the last rise of the byte count
    qint64 rateFrames = 0;
    QElapsedTimer rateClock;
    double rate = 0;
    QTimer timer;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(StatusLine::Fields)

#endif // STATUSLINE_H

// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef AUTORECONNECT_H
#define AUTORECONNECT_H

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

#include <functional>

class QAbstractButton;

// Brings a lost link back while the operator's check box is ticked: the lost port is asked to
// open again once a second until it does. The window makes each request (retry) quietly, reports
// a successful open with connected(), and drops its failure lines while retrying() is true, so
// that a long absence costs two log lines in all: one when retrying starts, one when the link is
// back. A link that keeps dropping within a minute of its return (a flapping server, or one that
// drops a client for another) is retried later each time: after 1 s, 2 s, 4 s ... up to 30 s, with
// one line, naming the drops of the last minute, whenever that delay changes.
class AutoReconnect : public QObject
{
    Q_OBJECT

public:
    static constexpr int intervalMs = 1000;
    static constexpr int maxIntervalMs = 30000;
    // A link back for this long is steady again; drops within it are counted in the line.
    static constexpr int dropWindowMs = 60000;

    AutoReconnect(QAbstractButton *checkBox, QObject *parent);

    // The object whose thread makes the requests (the front object). A request is not repeated
    // before that thread has got through the one before: a network server that takes seconds to
    // fail would otherwise pile a request a second up there.
    void setLink(QObject *link);

    // A monotonic clock in ms, for tests; the default is the system's steady clock.
    void setClock(std::function<qint64()> clock);

    bool retrying() const { return timer.isActive(); }
    // The time between requests now.
    int retryDelayMs() const { return timer.interval(); }
    QString port() const { return lostPort; }

    // The link to `port` was lost; true when retrying starts (the box is ticked).
    bool linkLost(const QString &port);
    // The port is open again; ends the retries with one line.
    void connected();
    // The operator disconnected; no more retries.
    void stop();

signals:
    void retry(QString port);
    // One log line for the window: retrying started, or the link is back.
    void message(QString text);
    // Retrying ended without the link: the box was unticked.
    void gaveUp();

private:
    QAbstractButton *checkBox = nullptr;
    QString lostPort;
    QTimer timer;
    QObject *link = nullptr;
    bool requestPending = false;
    std::function<qint64()> clock;
    QVector<qint64> drops; // when the link was lost, within the last minute
    int streak = 0;        // drops each within a minute of the link's return
    qint64 backAt = -1;    // when the link last came back
    int toldDelayMs = 0;   // the delay the log last named
};

#endif // AUTORECONNECT_H

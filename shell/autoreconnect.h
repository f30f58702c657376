#ifndef AUTORECONNECT_H
#define AUTORECONNECT_H

#include <QObject>
#include <QString>
#include <QTimer>

class QAbstractButton;

// Brings a lost link back while the operator's check box is ticked: the lost port is asked to
// open again once a second until it does. The window makes each request (retry) quietly, reports
// a successful open with connected(), and drops its failure lines while retrying() is true, so
// that a long absence costs two log lines in all: one when retrying starts, one when the link is
// back.
class AutoReconnect : public QObject
{
    Q_OBJECT

public:
    static constexpr int intervalMs = 1000;

    AutoReconnect(QAbstractButton *checkBox, QObject *parent);

    // The object whose thread makes the requests (the front object). A request is not repeated
    // before that thread has got through the one before: a network server that takes seconds to
    // fail would otherwise pile a request a second up there.
    void setLink(QObject *link);

    bool retrying() const { return timer.isActive(); }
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
};

#endif // AUTORECONNECT_H

// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LINKCONTROLLER_H
#define LINKCONTROLLER_H

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class AutoReconnect;
class CaptureControls;
class LogPane;
class PortLock;
class QAbstractButton;
class QComboBox;
class SerialTopBase;
class StaleView;
class QWidget;
class StatusLine;

// The link's life, once for both windows: the operator's connect and disconnect, the automatic
// reconnect, the port lock, a replay in place of the live link, the readings shown as old when
// the link ends, and the link's log lines. The window's form slots call request() and
// showState(); what sets the two programs apart comes in a Front. GUI thread only.
class LinkController : public QObject
{
    Q_OBJECT

public:
    struct Front
    {
        // The operator's connect to a port, and a quiet retry of a lost one.
        std::function<void(const QString &port)> open;
        std::function<void(const QString &port)> reopen;
        std::function<void()> close;
        // The connect button's look for a state; called with the button's signals blocked.
        std::function<void(bool connected)> showButton;
        // The program's own lines on a change of the link's state outside the retries.
        std::function<void(bool connected)> tellState;
        // The reason a port did not open continues the front object's own line of the attempt
        // ("Подключение...Ошибка подключения к порту") instead of making one of its own.
        bool failureContinuesLine = false;
        // A connect with an empty port box is told and not asked of the link.
        bool refuseEmptyPort = false;
    };

    // The form's widgets of the link.
    struct Widgets
    {
        QAbstractButton *connectButton = nullptr;
        QComboBox *portBox = nullptr;
        QAbstractButton *scanButton = nullptr;
        QAbstractButton *autoReconnectBox = nullptr;
        QList<QWidget *> readings; // what shows the data, dimmed when it is old
    };

    LinkController(const Widgets &widgets, StatusLine *status, LogPane *log, CaptureControls *capture, QObject *parent);

    // Wires the front object's link reports; from WindowShell::startLink.
    void attach(SerialTopBase *top);
    void setFront(const Front &front) { programFront = front; }

    // The port of the last connect request, which the status line names and the settings keep.
    QString port() const { return linkPort; }
    void setPort(const QString &port) { linkPort = port; }

    AutoReconnect *reconnect() const { return autoReconnect; }
    StaleView *staleView() const { return stale; }

public slots:
    // The operator pressed (true) or released (false) the connect button.
    void request(bool connect);
    // The front object reports the link's state.
    void showState(bool connected);

private:
    void showButton(bool connected);
    void tellOpenFailure(const QString &port, int kind, const QString &detail);
    void tellLinkLost(const QString &port, const QString &reason);
    void log(const QString &line);

    QAbstractButton *connectButton = nullptr;
    QComboBox *portBox = nullptr;
    StatusLine *status = nullptr;
    LogPane *pane = nullptr;
    CaptureControls *capture = nullptr;
    AutoReconnect *autoReconnect = nullptr;
    PortLock *lock = nullptr;
    StaleView *stale = nullptr;
    Front programFront;
    QString linkPort;
};

#endif // LINKCONTROLLER_H

// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef STALEVIEW_H
#define STALEVIEW_H

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QString>

class QWidget;

// Shows the readings as old once the link that fed them has ended: they are drawn in the
// palette's disabled colours (still readable, selectable and scrollable) and their tooltip says
// when the last data came. The next frame shows them as live again.
class StaleView : public QObject
{
    Q_OBJECT

public:
    explicit StaleView(const QList<QWidget *> &widgets, QObject *parent = nullptr);

    bool isStale() const { return stale; }

public slots:
    // A frame reached the readings; called at the line rate, so it does next to nothing while live.
    void frame();
    // A frame whose end was confirmed by a pause in the stream: one closed just after the link
    // ended, before the next link, is the old link's last, not news.
    void frameAfterPause();
    void setLinked(bool linked);
    // The link ended (the operator's disconnect, a lost line): whatever the readings show is old.
    void linkEnded();

private:
    struct Watched
    {
        QPointer<QWidget> widget;
        QString toolTip;
        bool ownPalette = false;
        QPalette palette;
    };

    void restore();

    QList<Watched> watched;
    bool stale = false;
    qint64 lastFrameMs = -1;
    QElapsedTimer sinceEnd;
};

#endif // STALEVIEW_H

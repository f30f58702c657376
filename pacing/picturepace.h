// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PICTUREPACE_H
#define PICTUREPACE_H

#include <QObject>

// The window's picture cadence as the texts beside the plot see it: they ask for the next
// picture and apply what they kept back just before it. The plot's scheduler is the one
// implementation; the log and the labels need no plot code to follow it.
class PicturePace : public QObject
{
    Q_OBJECT

public:
    // At most one picture per frame: 30 a second.
    static constexpr int frameMs = 33;

    using QObject::QObject;

    // Nothing in the plot changed, but texts shown beside it did.
    virtual void requestShow() = 0;

signals:
    // Just before a picture: the moment to apply texts kept back since the last one.
    void aboutToShow();
    // The picture is on the screen.
    void shown();
};

#endif // PICTUREPACE_H

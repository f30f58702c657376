// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PACEDUPDATE_H
#define PACEDUPDATE_H

#include <QObject>
#include <QPointer>

#include <functional>

class PicturePace;

// Applies a widget update at the next picture instead of once per frame: the owner keeps the
// newest values and marks them, and only the last ones before a picture are shown.
class PacedUpdate : public QObject
{
    Q_OBJECT

public:
    PacedUpdate(PicturePace *pace, std::function<void()> apply, QObject *parent = nullptr);

    void mark();
    // Shows what is pending now; for a caller that must not wait for the next picture.
    void flush();

private:
    QPointer<PicturePace> pace;
    std::function<void()> apply;
    bool pending = false;
};

#endif // PACEDUPDATE_H

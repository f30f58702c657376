// SPDX-License-Identifier: GPL-3.0-or-later
#include "pacing/pacedupdate.h"

#include "pacing/picturepace.h"

// Repeated marks collapse into one apply(), run at the next aboutToShow or an earlier flush().
PacedUpdate::PacedUpdate(PicturePace *pace, std::function<void()> apply, QObject *parent)
    : QObject(parent)
    , pace(pace)
    , apply(std::move(apply))
{
    connect(pace, &PicturePace::aboutToShow, this, &PacedUpdate::flush);
}

void PacedUpdate::mark()
{
    pending = true;
    if (pace)
        pace->requestShow();
    else
        flush();
}

void PacedUpdate::flush()
{
    if (!pending)
        return;
    // Cleared before the call, so a mark() made inside apply() is not lost.
    pending = false;
    apply();
}

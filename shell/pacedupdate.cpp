// SPDX-License-Identifier: GPL-3.0-or-later
#include "pacedupdate.h"

#include "replotthrottle.h"

PacedUpdate::PacedUpdate(ReplotThrottle *throttle, std::function<void()> apply, QObject *parent)
    : QObject(parent)
    , throttle(throttle)
    , apply(std::move(apply))
{
    connect(throttle, &ReplotThrottle::aboutToShow, this, &PacedUpdate::flush);
}

// Several marks before the throttle's next showing cost one apply().
void PacedUpdate::mark()
{
    pending = true;
    if (throttle)
        throttle->requestShow();
    else
        flush();
}

void PacedUpdate::flush()
{
    if (!pending)
        return;
    // Cleared before the call, so that a mark() made inside apply() counts as a new one.
    pending = false;
    apply();
}

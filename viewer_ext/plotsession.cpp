// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer_ext/plotsession.h"

PlotSession::PlotSession(qint64 pointLimit)
    : limit(pointLimit)
{
}

bool PlotSession::takeResult(qint64 nowMs, qint64 points)
{
    // Unsigned on purpose: a clock set back behind the reference starts over too.
    const bool over = !armed || quint64(nowMs - timeRef) > quint64(resetMs) || points >= limit;
    armed = true;
    return over;
}

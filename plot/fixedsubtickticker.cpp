// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/fixedsubtickticker.h"

// Holds one sub-tick count and answers with it whatever the tick step; install gives the axis a
// new ticker of its own.
FixedSubTickTicker::FixedSubTickTicker(int subTickCount)
    : subTicks(subTickCount)
{
}

int FixedSubTickTicker::getSubTickCount(double tickStep)
{
    Q_UNUSED(tickStep)
    return subTicks;
}

void FixedSubTickTicker::install(QCPAxis *axis, int tickCount, int subTickCount)
{
    QSharedPointer<FixedSubTickTicker> ticker(new FixedSubTickTicker(subTickCount));
    ticker->setTickCount(tickCount);
    axis->setTicker(ticker);
}

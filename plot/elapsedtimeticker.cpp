// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/elapsedtimeticker.h"

#include <cmath>

// Puts ticks at clock-face steps and labels them as a UTC time of day, which starts again at
// 00:00:00 after 24 hours. The time spec and format set here are the ones getTickLabel tests for:
// change either and its own arithmetic gives way to the base class.
ElapsedTimeTicker::ElapsedTimeTicker()
{
    setDateTimeSpec(Qt::UTC);
    setDateTimeFormat(QStringLiteral("hh:mm:ss"));
}

double ElapsedTimeTicker::getTickStep(const QCPRange &range)
{
    static const QVector<double> steps{1,   2,   5,    10,   15,   30,       60,       120,       300,
                                       600, 900, 1800, 3600, 7200, 3 * 3600, 6 * 3600, 12 * 3600, 24 * 3600};
    // The tiny addend keeps a tick count of 0 from dividing by zero. With 5 ticks, 60 s gives 12,
    // and the closest step is 10.
    const double exact = range.size() / (double(tickCount()) + 1e-10);
    if (exact > steps.last())
        return QCPAxisTickerDateTime::getTickStep(range);
    return pickClosest(exact, steps);
}

int ElapsedTimeTicker::getSubTickCount(double tickStep)
{
    // Sub-ticks at whole seconds (or minutes) where the step allows it.
    for (double unit : {3600.0, 60.0, 1.0}) {
        const double n = tickStep / unit;
        // Step 300 is 5 minutes, so 4 sub-ticks; step 30 is 30 seconds, over the limit of 10, and
        // falls through to 4.
        if (tickStep >= unit && n == double(int(n)) && n <= 10 && n > 1)
            return int(n) - 1;
    }
    return 4;
}

QString ElapsedTimeTicker::getTickLabel(double tick, const QLocale &locale, QChar formatChar, int precision)
{
    // Whole milliseconds as the date-time ticker takes them; beyond a few thousand years its
    // calendar has the say.
    if (dateTimeSpec() != Qt::UTC || dateTimeFormat() != QLatin1String("hh:mm:ss") || !std::isfinite(tick)
        || std::abs(tick) > 1e11 || locale.zeroDigit() != QLatin1Char('0'))
        return QCPAxisTickerDateTime::getTickLabel(tick, locale, formatChar, precision);
    const qint64 ms = qint64(tick * 1000.0);
    // Division truncates towards zero, so negative times with a remainder go one second down: -500
    // ms becomes -1, shown as 23:59:59.
    qint64 seconds = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
    seconds %= 24 * 3600;
    if (seconds < 0)
        seconds += 24 * 3600;
    const int h = int(seconds / 3600);
    const int m = int(seconds / 60 % 60);
    const int s = int(seconds % 60);
    const QChar text[8] = {QLatin1Char(char('0' + h / 10)), QLatin1Char(char('0' + h % 10)), QLatin1Char(':'),
                           QLatin1Char(char('0' + m / 10)), QLatin1Char(char('0' + m % 10)), QLatin1Char(':'),
                           QLatin1Char(char('0' + s / 10)), QLatin1Char(char('0' + s % 10))};
    return QString(text, 8);
}

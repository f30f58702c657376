// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/processusage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QTest>

#include <unistd.h>

// Reads the process's own counters from /proc and converts the kernel's ticks and pages to seconds
// and MiB.
double ProcessUsage::cpuSeconds()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // The list starts at the third field of the line, so indexes 11 and 12 are fields 14 and 15,
    // user and system time in ticks. At 100 ticks a second, 200 + 50 ticks give 2.5 s.
    return (f.value(11).toDouble() + f.value(12).toDouble()) / double(::sysconf(_SC_CLK_TCK));
}

double ProcessUsage::cpuShareOver(int ms)
{
    const double cpu0 = cpuSeconds();
    QElapsedTimer span;
    span.start();
    QTest::qWait(ms);
    // Divided by the measured time, as the wait can last longer than ms.
    return (cpuSeconds() - cpu0) / (double(span.elapsed()) / 1000.0);
}

double ProcessUsage::residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> f = statm.readAll().split(' ');
    // Index 1 is the resident size in pages: 25600 pages of 4096 bytes are 100 MiB.
    return f.value(1).toDouble() * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

bool ProcessUsage::memoryIsMeasurable()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

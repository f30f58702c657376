// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PROCESSUSAGE_H
#define PROCESSUSAGE_H

// What this process uses of the machine, as the limits on CPU and memory read it.
class ProcessUsage
{
public:
    // CPU seconds used so far, user and system; -1 where /proc cannot tell.
    static double cpuSeconds();
    // The share of a core used while the event loop runs for ms milliseconds.
    static double cpuShareOver(int ms);
    static double residentMiB();
    // AddressSanitizer holds freed memory back in its quarantine, so resident memory says nothing there.
    static bool memoryIsMeasurable();
};

#endif

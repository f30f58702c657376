// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/filesizelimit.h"

#include <csignal>

// Saves the old limit and signal handler, then lowers only the soft limit, which the destructor
// may raise again without privileges; it undoes just the steps that succeeded.
FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    if (getrlimit(RLIMIT_FSIZE, &previous) != 0)
        return;
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lower = previous;
    lower.rlim_cur = bytes;
    active = setrlimit(RLIMIT_FSIZE, &lower) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    if (active)
        setrlimit(RLIMIT_FSIZE, &previous);
    if (previousHandler != SIG_ERR)
        std::signal(SIGXFSZ, previousHandler);
}

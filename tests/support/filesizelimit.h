// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FILESIZELIMIT_H
#define FILESIZELIMIT_H

#include <csignal>

#include <sys/resource.h>

// Lowers the largest file this process may write (RLIMIT_FSIZE) while it lives, so that a save
// stops part-way as on a full disk, without root. SIGXFSZ is ignored meanwhile: a write past the
// limit then fails with EFBIG ("File too large") instead of ending the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isActive() const { return active; }

private:
    rlimit previous = {};
    void (*previousHandler)(int) = SIG_ERR;
    bool active = false;
};

#endif // FILESIZELIMIT_H

// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/workerthread.h"

#include <QThread>

void WorkerThread::stop(QObject *front)
{
    QThread *thread = front->thread();
    // A name lookup in progress there ends at once instead of running out its bound.
    thread->requestInterruption();
    thread->quit();
    thread->wait();
    delete thread;
}

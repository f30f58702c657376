/*
 * Ends the thread an object lives in, waiting until it has finished before deleting the QThread,
 * so the call must come from another thread.
 */
#include "workerthread.h"

#include <QThread>

void WorkerThread::stop(QObject *front)
{
    QThread *thread = front->thread();
    thread->quit();
    thread->wait();
    delete thread;
}

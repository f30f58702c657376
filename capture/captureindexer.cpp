// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/captureindexer.h"

#include <QElapsedTimer>
#include <QThread>

// Runs one index build at a time on a worker thread and reports back through calls queued to this
// object, so its members and signals are used in the object's own thread. A build number ties each
// queued call to its build: cancel() raises it, and calls carrying an older number do nothing.
// Starting a build cancels the one before it, and a finished thread is joined before its result is
// announced.
CaptureIndexer::CaptureIndexer(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<std::shared_ptr<const CaptureIndex>>("std::shared_ptr<const CaptureIndex>");
}

CaptureIndexer::~CaptureIndexer()
{
    cancel();
}

void CaptureIndexer::cancel()
{
    // Calls the old build has already queued can still arrive after its thread is gone; the new
    // number makes them void.
    ++builds;
    if (!thread)
        return;
    thread->requestInterruption();
    // The build looks at the request after every record; what it read is dropped.
    thread->wait();
    delete thread;
    thread = nullptr;
}

void CaptureIndexer::build(const QString &fileName, std::unique_ptr<CaptureScanner> scanner)
{
    cancel();
    // Read after cancel() has raised it, and copied into the thread, which therefore never reads
    // the changing member itself.
    const quint64 number = builds;
    // Alive while the thread runs: its end waits for the thread.
    CaptureIndexer *self = this;
    std::shared_ptr<CaptureScanner> owned(std::move(scanner));
    thread = QThread::create([self, number, fileName, owned] {
        auto index = std::make_shared<CaptureIndex>();
        QElapsedTimer sinceProgress;
        sinceProgress.start();
        // Called when the permille value changes, so a stop request is seen at such a step.
        // Progress is passed on at most every 100 ms, which keeps the receiver's event queue
        // short.
        const bool built = index->build(fileName, *owned, [self, number, &sinceProgress](int permille) {
            if (QThread::currentThread()->isInterruptionRequested())
                return false;
            if (sinceProgress.elapsed() >= 100) {
                sinceProgress.restart();
                QMetaObject::invokeMethod(
                        self, [self, number, permille] {
                            if (self->builds == number)
                                emit self->progress(permille);
                        },
                        Qt::QueuedConnection);
            }
            return true;
        });
        // A request can also come after the last progress call, so it is checked again before a
        // result is queued.
        if (QThread::currentThread()->isInterruptionRequested())
            return;
        std::shared_ptr<const CaptureIndex> result = built ? index : nullptr;
        const QString reason = index->errorString();
        QMetaObject::invokeMethod(
                self, [self, number, result, reason] {
                    if (self->builds != number)
                        return;
                    if (result)
                        self->finishBuild(number, result);
                    else {
                        // Joins the thread first, so a slot connected to failed() can start
                        // another build at once.
                        self->finishBuild(number, nullptr);
                        emit self->failed(reason);
                    }
                },
                Qt::QueuedConnection);
    });
    thread->start(QThread::LowPriority);
}

void CaptureIndexer::finishBuild(quint64, std::shared_ptr<const CaptureIndex> index)
{
    // The result is queued from inside the thread, which may still be returning; it has to end
    // before it is deleted.
    if (thread) {
        thread->wait();
        delete thread;
        thread = nullptr;
    }
    if (index)
        emit ready(index);
}

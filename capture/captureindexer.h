// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CAPTUREINDEXER_H
#define CAPTUREINDEXER_H

#include <QObject>
#include <QString>

#include <memory>

#include "capture/captureindex.h"

class QThread;

// Builds a recording's index in a thread of its own and hands it to the GUI thread when done. The
// scanner goes with the work into that thread; the index comes back whole, read-only from then on.
// A new build, or the indexer's end, stops the one running.
class CaptureIndexer : public QObject
{
    Q_OBJECT

public:
    explicit CaptureIndexer(QObject *parent = nullptr);
    ~CaptureIndexer() override;

    void build(const QString &fileName, std::unique_ptr<CaptureScanner> scanner);
    void cancel();
    bool isBuilding() const { return thread != nullptr; }

signals:
    // 0..1000 of the file read, a few times a second.
    void progress(int permille);
    void ready(std::shared_ptr<const CaptureIndex> index);
    void failed(QString reason);

private:
    void finishBuild(quint64 number, std::shared_ptr<const CaptureIndex> index);

    QThread *thread = nullptr;
    quint64 builds = 0;
};

#endif // CAPTUREINDEXER_H

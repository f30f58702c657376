#include "logbatch.h"

#include <QScrollBar>
#include <QTextEdit>

#include "pacedupdate.h"
#include "replotthrottle.h"

LogBatch::LogBatch(QTextEdit *pane, ReplotThrottle *throttle, QObject *parent)
    : QObject(parent)
    , pane(pane)
    , update(new PacedUpdate(throttle, [this] { write(); }, this))
{
}

void LogBatch::appendLine(const QString &line, const QColor &background)
{
    // One append carries one background colour.
    if (!pending.isEmpty() && background != pendingBackground)
        flush();
    pending << line;
    pendingBackground = background;
    // A line after a quiet spell is written at once; lines that come faster than pictures wait
    // for the next one.
    if (pending.size() == 1 && (!sinceWrite.isValid() || sinceWrite.elapsed() >= ReplotThrottle::frameMs)) {
        write();
        return;
    }
    update->mark();
}

void LogBatch::flush()
{
    update->flush();
}

void LogBatch::write()
{
    if (pending.isEmpty() || !pane)
        return;
    if (pendingBackground.isValid())
        pane->setTextBackgroundColor(pendingBackground);
    // Each line of the text becomes a paragraph of its own, as with one append per line.
    pane->append(pending.join(QLatin1Char('\n')));
    pending.clear();
    sinceWrite.start();
    pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
}

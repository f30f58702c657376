#include "loglimit.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

LogLimit::LogLimit(QTextEdit *pane, int lines, QObject *parent)
    : QObject(parent)
    , pane(pane)
    , lines(lines)
{
    pane->setUndoRedoEnabled(false);
    pane->document()->setMaximumBlockCount(0);
#ifdef __GLIBC__
    // The pane's text store is moved to a new block of megabytes now and then. glibc raises its
    // threshold for mapping a block on its own after the first such block is freed, and later
    // ones then come from the heap and keep it grown; at a fixed threshold each is mapped and
    // given back when freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    connect(pane->document(), &QTextDocument::blockCountChanged, this, &LogLimit::blockCountChanged);
}

void LogLimit::blockCountChanged(int count)
{
    if (trimPending || count <= lines + slack)
        return;
    // Not inside the edit that added the lines.
    trimPending = true;
    QTimer::singleShot(0, this, &LogLimit::trim);
}

void LogLimit::trim()
{
    trimPending = false;
    if (!pane)
        return;
    QTextDocument *document = pane->document();
    const int excess = document->blockCount() - lines;
    if (excess <= 0)
        return;
    QScrollBar *bar = pane->verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::Start);
    cursor.setPosition(document->findBlockByNumber(excess).position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    if (atEnd)
        bar->setValue(bar->maximum());
#ifdef __GLIBC__
    // The dropped lines free their memory in pieces among the pane's newer ones, and the
    // allocator keeps such pieces; given back, the footprint stays flat once the pane is full.
    malloc_trim(0);
#endif
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/loglimit.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

void LogLimit::prepareProcess()
{
#ifdef __GLIBC__
    // The pane's text store is moved to a new block of megabytes now and then. glibc raises its
    // threshold for mapping a block on its own after the first such block is freed, and later
    // ones then come from the heap and keep it grown; at a fixed threshold each is mapped and
    // given back when freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

LogLimit::LogLimit(QTextEdit *pane, int lines, QObject *parent)
    : QObject(parent)
    , pane(pane)
    , lines(lines)
{
    pane->setUndoRedoEnabled(false);
    pane->document()->setMaximumBlockCount(0);
    connect(pane->document(), &QTextDocument::blockCountChanged, this, &LogLimit::blockCountChanged);
    connect(pane->document(), &QTextDocument::contentsChanged, this, &LogLimit::contentsChange);
}

void LogLimit::blockCountChanged(int count)
{
    if (count > lines + slack)
        scheduleTrim();
}

void LogLimit::contentsChange()
{
    if (pane && pane->document()->characterCount() > characters + characters / 20)
        scheduleTrim();
}

void LogLimit::scheduleTrim()
{
    if (trimPending)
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
    int excess = qMax(0, document->blockCount() - lines);
    // Then as many more of the oldest lines as the characters ask for; the newest line stays.
    QTextBlock block = document->findBlockByNumber(excess);
    int kept = document->characterCount() - block.position();
    while (kept > characters && block.next().isValid()) {
        kept -= block.length();
        block = block.next();
        ++excess;
    }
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

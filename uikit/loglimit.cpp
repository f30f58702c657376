#include "loglimit.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

LogLimit::LogLimit(QTextEdit *pane, int lines, QObject *parent)
    : QObject(parent)
    , pane(pane)
    , lines(lines)
{
    pane->setUndoRedoEnabled(false);
    pane->document()->setMaximumBlockCount(0);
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
}

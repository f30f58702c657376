// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/logbatch.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>

#include "log/contrast.h"
#include "pacing/pacedupdate.h"
#include "pacing/picturepace.h"

LogBatch::LogBatch(QTextEdit *pane, PicturePace *pace, QObject *parent)
    : QObject(parent)
    , pane(pane)
    , update(new PacedUpdate(
              pace, [this] { write(); }, this))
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
    if (pending.size() == 1 && (!sinceWrite.isValid() || sinceWrite.elapsed() >= PicturePace::frameMs)) {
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
    useBackground(pendingBackground);
    // Each line of the text becomes a paragraph of its own, as with one append per line.
    pane->append(pending.join(QLatin1Char('\n')));
    pending.clear();
    sinceWrite.start();
    pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
}

void LogBatch::appendToLast(const QString &text, const QColor &background)
{
    flush();
    if (!pane)
        return;
    QTextCursor cursor = pane->textCursor();
    cursor.movePosition(QTextCursor::End);
    pane->setTextCursor(cursor);
    useBackground(background);
    pane->insertPlainText(text);
    pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
}

void LogBatch::useBackground(const QColor &background)
{
    if (!background.isValid())
        return;
    pane->setTextBackgroundColor(background);
    // The palette's text colour is made for the palette's base, not for this background: light
    // text on a white line in a dark theme cannot be read.
    pane->setTextColor(Contrast::textOn(background));
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/logpane.h"

#include <QDateTime>
#include <QTextEdit>

#include "log/logbatch.h"
#include "log/loglimit.h"
#include "pacing/livetext.h"
#include "serial/logline.h"

LogPane::LogPane(QTextEdit *pane, int lineLimit, PicturePace *pace, QObject *parent)
    : QObject(parent)
    , text(pane)
{
    LiveText::prepare(pane);
    // Oldest lines go first, so a byte dump or a run of bad frames cannot eat the memory.
    new LogLimit(pane, lineLimit, this);
    batch = new LogBatch(pane, pace, this);
}

void LogPane::appendLine(const QString &line)
{
    appendLineOn(line, defaultBackground);
}

void LogPane::appendLineOn(const QString &line, const QColor &background)
{
    batch->appendLine(LogLine::stamped(line, QDateTime::currentDateTime()), background);
}

void LogPane::appendToLast(const QString &text)
{
    appendToLastOn(text, defaultBackground);
}

void LogPane::appendToLastOn(const QString &text, const QColor &background)
{
    // The continuation belongs to the last line written, so the lines before it go first.
    batch->appendToLast(LogLine::printable(text), background);
}

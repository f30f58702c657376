// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LOGBATCH_H
#define LOGBATCH_H

#include <QColor>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>

class PacedUpdate;
class QTextEdit;
class PicturePace;

// Appends lines to a log pane with the window's pictures: while lines flood in (a received-byte
// dump per chunk), the pane takes them in one append and lays out and repaints once, not per line.
// A line after a quiet spell is written at once.
class LogBatch : public QObject
{
    Q_OBJECT

public:
    LogBatch(QTextEdit *pane, PicturePace *pace, QObject *parent = nullptr);

    // A new paragraph; with a valid colour as its text background, and then a text colour that
    // stands out against it in any palette.
    void appendLine(const QString &line, const QColor &background = QColor());
    // Continues the last line written, after the lines still pending.
    void appendToLast(const QString &text, const QColor &background = QColor());
    // Writes the pending lines now, e.g. before text that continues the last one.
    void flush();

private:
    void write();
    void useBackground(const QColor &background);

    QPointer<QTextEdit> pane;
    QStringList pending;
    QColor pendingBackground;
    QElapsedTimer sinceWrite;
    PacedUpdate *update = nullptr;
};

#endif // LOGBATCH_H

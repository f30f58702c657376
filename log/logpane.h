// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LOGPANE_H
#define LOGPANE_H

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextEdit>

class LogBatch;
class PicturePace;

// The window's time-stamped log: a line is stamped when it is said and shown with the window's
// next picture, the oldest lines go when the pane is full, and a line on a coloured background
// gets a text colour that stands out against it. GUI thread only.
class LogPane : public QObject
{
    Q_OBJECT

public:
    LogPane(QTextEdit *pane, int lineLimit, PicturePace *pace, QObject *parent = nullptr);

    // The background of the lines that name none; invalid for the palette's own.
    void setBackground(const QColor &background) { defaultBackground = background; }
    QTextEdit *pane() const { return text; }

public slots:
    // A new line, stamped now.
    void appendLine(const QString &line);
    void appendLineOn(const QString &line, const QColor &background);
    // Continues the last line written (control characters shown escaped).
    void appendToLast(const QString &text);
    void appendToLastOn(const QString &text, const QColor &background);

private:
    QPointer<QTextEdit> text;
    LogBatch *batch = nullptr;
    QColor defaultBackground;
};

#endif // LOGPANE_H

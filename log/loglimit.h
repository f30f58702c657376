// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LOGLIMIT_H
#define LOGLIMIT_H

#include <QObject>
#include <QPointer>

class QTextEdit;

// Keeps a log pane to its newest lines, and to at most `characters` characters of them (with a
// slack of a twentieth), so that long lines cannot make it grow without bound. The oldest lines go
// a thousand at a time, not one per append as with the document's own block limit, so the pane
// holds between `lines` and `lines` + 1000 of them (see docs/performance.md). The pane's undo
// history is turned off, as the block limit does it, and the memory the dropped lines held is
// given back to the system (trimmed here; the allocator is set for it by prepareProcess()).
class LogLimit : public QObject
{
    Q_OBJECT

public:
    static constexpr int slack = 1000;
    static constexpr int defaultCharacters = 4000000;

    // Sets glibc's allocator, for the whole process, to give the blocks of a big log back when
    // they are freed; once, at the program's start.
    static void prepareProcess();

    LogLimit(QTextEdit *pane, int lines, QObject *parent = nullptr);
    void setCharacterLimit(int limit) { characters = limit; }

private:
    void blockCountChanged(int count);
    void contentsChange();
    void scheduleTrim();
    void trim();

    QPointer<QTextEdit> pane;
    int lines;
    int characters = defaultCharacters;
    bool trimPending = false;
};

#endif // LOGLIMIT_H

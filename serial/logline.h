// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LOGLINE_H
#define LOGLINE_H

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QString>

// Texts that both programs write into their log panes.
class LogLine
{
public:
    // "HH:mm:ss.zzz: " followed by the text, made printable().
    static QString stamped(const QString &text, const QDateTime &when = QDateTime::currentDateTime());
    // "RxByte:" followed by every byte as two upper-case hex digits and a blank. Of a chunk longer
    // than rxBytesShown only the first bytes are written, then "… (N байт)": a line of megabytes
    // would stall the window (a recording keeps every byte).
    static QString rxBytes(const QByteArray &data);
    static constexpr int rxBytesShown = 256;
    // The text with control characters and line or paragraph separators written as escapes
    // ("\n", "\x1B", "\u2029"), so that a name from outside cannot break or forge a log line.
    static QString printable(const QString &text);
};

#endif // LOGLINE_H

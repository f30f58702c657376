// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/logline.h"

#include <algorithm>

// Builds single log lines: a time stamp before a text, or a hex dump of received bytes with a
// bounded length. stamped() sends its text through printable(), so a text of several lines comes
// out as one.
QString LogLine::stamped(const QString &text, const QDateTime &when)
{
    return when.toString(QStringLiteral("HH:mm:ss.zzz")) + QStringLiteral(": ") + printable(text);
}

QString LogLine::rxBytes(const QByteArray &data)
{
    static const char digits[] = "0123456789ABCDEF";
    const int shown = qMin(data.size(), int(rxBytesShown));
    QString line;
    // Room for the prefix (7), three characters a byte and the closing note: 7 + 768 + 24 = 799 at
    // the full 256 bytes.
    line.reserve(7 + shown * 3 + 24);
    line += QStringLiteral("RxByte:");
    for (int i = 0; i < shown; ++i) {
        // char may be signed; without the cast a byte such as 0xF0 could give a negative index
        // into digits.
        const uchar b = uchar(data.at(i));
        line += QLatin1Char(digits[b >> 4]);
        line += QLatin1Char(digits[b & 0x0F]);
        line += QLatin1Char(' ');
    }
    if (shown < data.size())
        line += QCoreApplication::translate("LogLine", "… (%1 байт)").arg(data.size());
    return line;
}

QString LogLine::printable(const QString &text)
{
    const auto unsafe = [](QChar c) {
        const QChar::Category k = c.category();
        // Other_Format covers invisible marks, among them those that reverse the direction of
        // text.
        return k == QChar::Other_Control || k == QChar::Separator_Line || k == QChar::Separator_Paragraph
                || k == QChar::Other_Format;
    };
    if (std::none_of(text.cbegin(), text.cend(), unsafe))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (!unsafe(c)) {
            out += c;
            continue;
        }
        switch (c.unicode()) {
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default: {
            static const char digits[] = "0123456789ABCDEF";
            const ushort u = c.unicode();
            out += u < 0x100 ? QLatin1String("\\x") : QLatin1String("\\u");
            // Starts at the highest digit: 0x1B begins at shift 4 and gives "1B", 0x2029 begins at
            // 12 and gives "2029".
            for (int shift = u < 0x100 ? 4 : 12; shift >= 0; shift -= 4)
                out += QLatin1Char(digits[(u >> shift) & 0xF]);
        }
        }
    }
    return out;
}

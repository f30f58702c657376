// SPDX-License-Identifier: GPL-3.0-or-later
// Log lines written in batches: in order, each with its background, in one append per picture.
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

#include "log/logbatch.h"
#include "log/loglimit.h"
#include "plot/replotthrottle.h"
#include "serial/logline.h"

class tst_LogBatch : public QObject
{
    Q_OBJECT

private slots:
    void floodIsOneAppend();
    void backgroundsAndOrderKept();
    void fullPaneDropsOldLinesInBulk();
    void longLinesBoundThePaneBySize();
    void largeChunkShowsItsFirstBytes_data();
    void largeChunkShowsItsFirstBytes();
    void namesCannotBreakALine_data();
    void namesCannotBreakALine();
};

void tst_LogBatch::floodIsOneAppend()
{
    QTextEdit pane;
    ReplotThrottle throttle(nullptr);
    LogBatch batch(&pane, &throttle);
    QSignalSpy changes(pane.document(), &QTextDocument::contentsChanged);
    for (int i = 0; i < 100; ++i)
        batch.appendLine(QStringLiteral("RxByte:%1 ").arg(i));
    // The first line after a quiet spell at once, the rest together with the next picture.
    QCOMPARE(pane.document()->blockCount(), 1);
    QCOMPARE(changes.count(), 1);
    QTRY_COMPARE(pane.document()->blockCount(), 100);
    QCOMPARE(changes.count(), 2);
    QCOMPARE(pane.document()->findBlockByNumber(0).text(), QStringLiteral("RxByte:0 "));
    QCOMPARE(pane.document()->lastBlock().text(), QStringLiteral("RxByte:99 "));
}

void tst_LogBatch::backgroundsAndOrderKept()
{
    QTextEdit pane;
    ReplotThrottle throttle(nullptr);
    LogBatch batch(&pane, &throttle);
    const QColor white(Qt::white);
    const QColor yellow(Qt::yellow);
    batch.appendLine(QStringLiteral("a"), white);
    batch.appendLine(QStringLiteral("b"), yellow);
    batch.appendLine(QStringLiteral("c"), yellow);
    batch.appendLine(QStringLiteral("d"), white);
    // flush() writes at once what is pending, e.g. before a line is continued.
    batch.flush();
    QCOMPARE(pane.document()->blockCount(), 4);
    const QList<QColor> expected{white, yellow, yellow, white};
    QTextBlock block = pane.document()->firstBlock();
    for (int i = 0; i < 4; ++i, block = block.next()) {
        QCOMPARE(block.text(), QString(QLatin1Char('a' + i)));
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::EndOfBlock);
        QCOMPARE(cursor.charFormat().background().color(), expected.at(i));
    }
}

void tst_LogBatch::fullPaneDropsOldLinesInBulk()
{
    QTextEdit pane;
    pane.resize(300, 200);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    const int lines = 200;
    LogLimit limit(&pane, lines);
    // Drops from the top of the pane, counted: each one lays the whole pane out again.
    int drops = 0;
    connect(pane.document(), &QTextDocument::contentsChange, this, [&drops](int at, int removed, int) {
        if (at == 0 && removed > 0)
            ++drops;
    });
    const int written = 2 * LogLimit::slack + 500;
    for (int i = 0; i < written; ++i) {
        pane.append(QStringLiteral("line %1").arg(i));
        if (i % 50 == 0)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();

    QTextDocument *document = pane.document();
    QVERIFY(document->blockCount() >= lines);
    QVERIFY(document->blockCount() <= lines + LogLimit::slack);
    QCOMPARE(document->lastBlock().text(), QStringLiteral("line %1").arg(written - 1));
    // The newest lines, in order, none missing.
    QCOMPARE(document->firstBlock().text(), QStringLiteral("line %1").arg(written - document->blockCount()));
    QVERIFY2(drops <= written / LogLimit::slack, qPrintable(QString::number(drops)));
    QVERIFY(drops >= 1);
    // Nothing kept for undo, which would grow without bound.
    QVERIFY(!document->isUndoRedoEnabled());
    // The view stays at the newest line.
    QCOMPARE(pane.verticalScrollBar()->value(), pane.verticalScrollBar()->maximum());
}

// Lines of a thousand characters: the line limit alone would let the pane hold 20 MB of text.
void tst_LogBatch::longLinesBoundThePaneBySize()
{
    QTextEdit pane;
    LogLimit limit(&pane, 20000);
    const int characters = 200000;
    limit.setCharacterLimit(characters);
    int drops = 0;
    connect(pane.document(), &QTextDocument::contentsChange, this, [&drops](int at, int removed, int) {
        if (at == 0 && removed > 0)
            ++drops;
    });
    const int written = 1000;
    for (int i = 0; i < written; ++i) {
        pane.append(QStringLiteral("line %1 ").arg(i, 5, 10, QLatin1Char('0')) + QString(990, QLatin1Char('x')));
        if (i % 20 == 0)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    QTextDocument *document = pane.document();
    QVERIFY2(document->characterCount() <= characters + characters / 20,
             qPrintable(QString::number(document->characterCount())));
    QVERIFY(document->characterCount() >= characters - 1001);
    QVERIFY(document->lastBlock().text().startsWith(
            QStringLiteral("line %1 ").arg(written - 1, 5, 10, QLatin1Char('0'))));
    QVERIFY(document->firstBlock().text().startsWith(
            QStringLiteral("line %1 ").arg(written - document->blockCount(), 5, 10, QLatin1Char('0'))));
    // In bulk, at least a twentieth of the limit at a time, not line by line.
    QVERIFY2(drops >= 1 && drops <= written * 1000 / (characters / 20), qPrintable(QString::number(drops)));

    // One line longer than the whole limit stays: the newest line is never dropped.
    pane.append(QString(3 * characters, QLatin1Char('y')));
    QCoreApplication::processEvents();
    QCOMPARE(document->blockCount(), 1);
    QCOMPARE(document->lastBlock().text().size(), 3 * characters);
}

void tst_LogBatch::largeChunkShowsItsFirstBytes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("tail");
    QTest::addRow("one byte") << 1 << "RxByte:00 ";
    QTest::addRow("256 bytes, all shown") << 256 << "FF ";
    QTest::addRow("257 bytes") << 257 << "FF … (257 байт)";
    QTest::addRow("a megabyte") << 1048576 << "FF … (1048576 байт)";
}

void tst_LogBatch::largeChunkShowsItsFirstBytes()
{
    QFETCH(int, size);
    QFETCH(QString, tail);
    QByteArray chunk(size, '\0');
    for (int i = 0; i < size; ++i)
        chunk[i] = char(i);
    const QString line = LogLine::rxBytes(chunk);
    QVERIFY(line.startsWith(QStringLiteral("RxByte:00 ")));
    QVERIFY2(line.endsWith(tail), qPrintable(line.right(40)));
    QCOMPARE(line.count(QLatin1Char(' ')) - (size > LogLine::rxBytesShown ? 2 : 0),
             qMin(size, int(LogLine::rxBytesShown)));
}

void tst_LogBatch::namesCannotBreakALine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addRow("plain") << "Связь с портом /dev/ttyUSB0 потеряна"
                           << "Связь с портом /dev/ttyUSB0 потеряна";
    QTest::addRow("a Windows name keeps its backslashes") << "\\\\.\\COM10"
                                                          << "\\\\.\\COM10";
    QTest::addRow("line break") << "a\nb\r\tc"
                                << "a\\nb\\r\\tc";
    QTest::addRow("escape sequence") << "x\x1b[31m"
                                     << "x\\x1B[31m";
    QTest::addRow("nul and delete") << QString::fromLatin1("x\0y\x7f", 4) << "x\\x00y\\x7F";
    QTest::addRow("paragraph and line separators") << QString::fromUtf8("a\u2029b\u2028c") << "a\\u2029b\\u2028c";
    QTest::addRow("right-to-left override") << QString::fromUtf8("a\u202Eb") << "a\\u202Eb";
}

// A port or file name from outside cannot split its log line or forge one.
void tst_LogBatch::namesCannotBreakALine()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(LogLine::printable(text), shown);
    QTextEdit pane;
    ReplotThrottle throttle(nullptr);
    LogBatch batch(&pane, &throttle);
    batch.appendLine(LogLine::stamped(text));
    QCOMPARE(pane.document()->blockCount(), 1);
    QVERIFY(pane.document()->firstBlock().text().endsWith(shown));
}

QTEST_MAIN(tst_LogBatch)
#include "tst_logbatch.moc"

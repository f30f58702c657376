// Log lines written in batches: in order, each with its background, in one append per picture.
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

#include "logbatch.h"
#include "logline.h"
#include "loglimit.h"
#include "replotthrottle.h"

class tst_LogBatch : public QObject
{
    Q_OBJECT

private slots:
    void floodIsOneAppend();
    void backgroundsAndOrderKept();
    void fullPaneDropsOldLinesInBulk();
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

void tst_LogBatch::namesCannotBreakALine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addRow("plain") << "Связь с портом /dev/ttyUSB0 потеряна" << "Связь с портом /dev/ttyUSB0 потеряна";
    QTest::addRow("a Windows name keeps its backslashes") << "\\\\.\\COM10" << "\\\\.\\COM10";
    QTest::addRow("line break") << "a\nb\r\tc" << "a\\nb\\r\\tc";
    QTest::addRow("escape sequence") << "x\x1b[31m" << "x\\x1B[31m";
    QTest::addRow("nul and delete") << QString::fromLatin1("x\0y\x7f", 4) << "x\\x00y\\x7F";
    QTest::addRow("paragraph and line separators")
            << QString::fromUtf8("a\u2029b\u2028c") << "a\\u2029b\\u2028c";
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

// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV writer: number and time texts, quoting, and a file that appears only when whole.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <limits>

#include "files/csvwriter.h"
#include "tests/support/filesizelimit.h"

// Checks CsvWriter from both sides: the texts it makes for numbers and instants, and what it
// leaves on disk. The file tests follow one order of calls: begin() with the header, addRow() for
// the rows, then commit(), which alone makes the file appear under its name. Failures are provoked
// by a missing folder and by a file-size limit, and are read from commit() and errorString(), with
// the folder listed afterwards.
class tst_CsvWriter : public QObject
{
    Q_OBJECT

private slots:
    void numbers_data();
    void numbers();
    void isoTimeNamesTheInstant();
    void quotingAndLines();
    void failedFileLeavesNothing();
    void shortWriteLeavesNothing();
};

void tst_CsvWriter::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // As a double, 350.2f is 350.20001220703125; the text must stay the short one that names the
    // same float.
    QTest::addRow("float widened") << double(350.2f) << "350.2";
    QTest::addRow("double") << 1.234 << "1.234";
    QTest::addRow("whole") << 1234.0 << "1234";
    QTest::addRow("negative") << -12.25 << "-12.25";
    QTest::addRow("tiny") << 1e-7 << "1e-07";
    // Float ends near 3.4e38, so a writer that tried only the float form would print an infinity
    // here.
    QTest::addRow("beyond float") << 1e300 << "1e+300";
    QTest::addRow("nan") << std::numeric_limits<double>::quiet_NaN() << "nan";
    QTest::addRow("-inf") << -std::numeric_limits<double>::infinity() << "-inf";
}

void tst_CsvWriter::numbers()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(CsvWriter::number(value), text);
    // Whatever the locale, the text reads back as the same number.
    QLocale::setDefault(QLocale(QLocale::German));
    // German writes a decimal comma, which would also split the number into two CSV fields.
    QCOMPARE(CsvWriter::number(value), text);
    QLocale::setDefault(QLocale::c());
    // NaN equals nothing, itself included, so only finite values are read back. The float branch
    // serves 350.2f, whose text parsed as a double is a different number.
    if (std::isfinite(value))
        QCOMPARE(text.toDouble() == value || double(text.toFloat()) == value, true);
}

void tst_CsvWriter::isoTimeNamesTheInstant()
{
    const qint64 ms = 1700000000123;
    const QString text = CsvWriter::isoTime(ms);
    QVERIFY2(
            QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.123([+-]\\d\\d:\\d\\d|Z)$"))
                    .match(text)
                    .hasMatch(),
            qPrintable(text));
    QCOMPARE(QDateTime::fromString(text, Qt::ISODateWithMs).toMSecsSinceEpoch(), ms);

    // Rows of one file share the text of their second; every row still names its own instant.
    CsvWriter csv(QStringLiteral("unused.csv"));
    // From .123, +876 ends the same second at .999 and +877 opens the next at .000. Half a year
    // on, the zone's offset may differ. -1 and -1000 share the second before the epoch; division
    // that rounds towards zero would put -1 in the second of 0.
    for (qint64 t :
         {ms, ms + 1, ms + 876, ms + 877, ms + qint64(3600000) * 24 * 180, qint64(-1), qint64(-1000), qint64(0)})
        QCOMPARE(csv.timeText(t), CsvWriter::isoTime(t));
}

void tst_CsvWriter::quotingAndLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.csv"));
    CsvWriter csv(path);
    QVERIFY(csv.begin({QStringLiteral("a"), QStringLiteral("b")}));
    csv.addRow({QStringLiteral("1,5"), QStringLiteral("say \"hi\"")});
    csv.addRow({QString(), QStringLiteral("x")});
    QVERIFY(!QFileInfo::exists(path)); // not before the commit
    QVERIFY(csv.commit());
    // The header is not counted as a row.
    QCOMPARE(csv.rows(), qint64(2));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("a,b\n\"1,5\",\"say \"\"hi\"\"\"\n,x\n"));
}

void tst_CsvWriter::failedFileLeavesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/t.csv"));
    CsvWriter csv(path);
    QVERIFY(!csv.begin({QStringLiteral("a")}));
    csv.addRow({QStringLiteral("1")});
    QVERIFY(!csv.commit());
    QVERIFY(!csv.errorString().isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(CsvWriter::failedLine(path, csv.errorString()),
             QStringLiteral("Ошибка: CSV не сохранён: %1: %2").arg(QDir::toNativeSeparators(path), csv.errorString()));
}

// A disk that takes the first 4 KB and refuses the rest (a file-size limit, as any user may set).
void tst_CsvWriter::shortWriteLeavesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.csv"));
    CsvWriter csv(path);
    bool committed = true;
    {
        FileSizeLimit limit(4096);
        QVERIFY(limit.isActive());
        QVERIFY(csv.begin({QStringLiteral("n"), QStringLiteral("x")}));
        // At four bytes or more a row, this is at least 80,000 bytes, far past the limit.
        for (int i = 0; i < 20000; ++i)
            csv.addRow({QString::number(i), CsvWriter::number(i / 7.0)});
        committed = csv.commit();
    }
    QVERIFY(!committed);
    QCOMPARE(csv.errorString(), QString::fromLocal8Bit(std::strerror(EFBIG)));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

QTEST_MAIN(tst_CsvWriter)
#include "tst_csvwriter.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// viewer_ext's pictures and CSV through the real window: what they hold and how a failed save is told.
#include <QCheckBox>
#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <qcustomplot.h>

#include "csvcheck.h"
#include "deviceframes.h"
#include "extplotfixture.h"
#include "foreignlocale.h"
#include "graph_plotter.h"
#include "mainwindow.h"
#include "plotcontrol.h"
#include "smalldisk.h"

// Saves the plot of a real window as PNG, PDF, SVG and CSV, then reads back the files and the
// window's log. Qt Test runs init and cleanup around each data row, so each row works on a window
// of its own and the counts of log lines start over. A test puts points in through the plotter or
// as device frames on the line, calls savePicture or ExportCsv, and checks the returned flag, what
// is on disk and the log. Successful files are judged by content, failed saves by the absence of
// files and by a single error line.
class tst_PlotControlExtFiles : public QObject, private ExtPlotFixture
{
    Q_OBJECT

private slots:
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }
    void fullDiskLeavesNoFile_data();
    void fullDiskLeavesNoFile();
    void savePicture_data();
    void savePicture();
    void pictureFailuresAreLoggedOnce_data();
    void pictureFailuresAreLoggedOnce();
    void csvHoldsEveryPointAndTheLastMeasurement();
    void csvFailureIsLoggedOnce();
};

void tst_PlotControlExtFiles::fullDiskLeavesNoFile_data()
{
    // The suffix is all that differs between rows; the test picks the save call from it.
    QTest::addColumn<QString>("name");
    QTest::addRow("png") << "plot.png";
    QTest::addRow("pdf") << "plot.pdf";
    QTest::addRow("svg") << "plot.svg";
    QTest::addRow("csv") << "plot.csv";
}

// A disk with 4 KB left (or files limited to 4 KB) takes the start of each file and refuses the rest: no cut file is left
// under the name and the one line gives the system's reason.
void tst_PlotControlExtFiles::fullDiskLeavesNoFile()
{
    QFETCH(QString, name);
    SmallDisk disk(4096);
    QVERIFY2(disk.isValid(), qPrintable(disk.error()));
    // The keys run from 0 to 5.99 s and the values climb from 100 to 399 twice. In the CSV, 600
    // rows starting with "point,0," need 4800 bytes for those eight characters alone, so 4096
    // cannot hold them.
    for (int i = 0; i < 600; ++i)
        plotter->AddPointAtKey(0, i * 0.01, 100 + i % 300);
    const QString path = QDir(disk.path()).filePath(name);
    const bool saved = name.endsWith(QLatin1String(".csv")) ? window->ExportCsv(path) : control->savePicture(path);
    QVERIFY(!saved);
    // The whole listing is compared, so a leftover under any other name fails as well.
    QCOMPARE(disk.files(), QStringList());
    // The check is retried while events are processed, so the line may arrive after the save has
    // returned.
    QTRY_COMPARE(logLines().size(), 1);
    // Under the size limit the PDF's private copy in the temporary folder is refused first, in
    // the program's own words.
    const bool ownWords = !disk.isFileSystem() && name.endsWith(QLatin1String(".pdf"));
    QVERIFY2(logLines().at(0).startsWith(QStringLiteral("Ошибка: "))
                     && logLines().at(0).contains(QDir::toNativeSeparators(path) + QStringLiteral(": "))
                     && (ownWords || logLines().at(0).endsWith(QStringLiteral(": ") + disk.reason())),
             qPrintable(logLines().at(0)));
}

void tst_PlotControlExtFiles::savePicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("magic");
    // P is no hex digit, so the escape ends after 89 and the array holds the eight bytes of the
    // PNG signature.
    QTest::addRow("png") << "plot.png" << QByteArray("\x89PNG\r\n\x1a\n");
    // The upper-case suffix checks that the format is found whatever the case.
    QTest::addRow("pdf") << "plot.PDF" << QByteArray("%PDF-");
    QTest::addRow("svg") << "plot.svg" << QByteArray("<?xml");
}

void tst_PlotControlExtFiles::savePicture()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, magic);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    plotter->AddPointAtKey(0, 5, 100);
    plotter->AddPointAtKey(0, 10, 200);
    // Pausing brings up the paused mark, which has to be visible again once the picture is
    // written.
    control->setPaused(true);
    // An older file of that name is replaced.
    {
        // The inner scope closes the file before savePicture writes to the same path. Its content
        // matches none of the signatures, so a file left untouched fails below.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }

    QVERIFY(control->savePicture(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY2(bytes.startsWith(magic), bytes.left(16).constData());
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".part")));
    QVERIFY(control->pausedMark()->visible()); // hidden for the picture only

    // This comparison is case-sensitive: plot.PDF matches neither suffix and reaches the last
    // branch.
    if (name.endsWith(QLatin1String(".png"))) {
        QImage image;
        QVERIFY(image.loadFromData(bytes, "PNG"));
        QCOMPARE(image.size(), plot->size());
    } else if (name.endsWith(QLatin1String(".svg"))) {
        QXmlStreamReader xml(bytes);
        QStringList elements;
        // atEnd() also turns true on a parse error, so malformed XML ends the loop and shows up in
        // hasError() afterwards.
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement)
                elements << xml.name().toString();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // value(0) yields an empty string for an empty list, where at(0) would assert.
        QCOMPARE(elements.value(0), QStringLiteral("svg"));
        // Axes, grid and curve are lines, the tick labels text.
        QVERIFY2(elements.contains(QStringLiteral("polyline")) && elements.contains(QStringLiteral("text")),
                 qPrintable(elements.join(QLatin1Char(' '))));
    } else {
        QVERIFY(bytes.contains("%%EOF"));
    }
    QTRY_COMPARE(logLines().size(), 1);
    QVERIFY(logLines().at(0).startsWith(QStringLiteral("Изображение сохранено: ")));
}

void tst_PlotControlExtFiles::pictureFailuresAreLoggedOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::addRow("no such folder") << "missing/plot.png"
                                    << "No such file or directory";
    // The folder exists in this row, so the suffix is the only reason to refuse.
    QTest::addRow("unknown format") << "plot.bmp"
                                    << "неизвестный формат";
}

void tst_PlotControlExtFiles::pictureFailuresAreLoggedOnce()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(!control->savePicture(dir.filePath(name)));
    QVERIFY(!QFileInfo::exists(dir.filePath(name)));
    QTRY_COMPARE(logLines().size(), 1);
    QVERIFY2(logLines().at(0).startsWith(QStringLiteral("Ошибка: изображение не сохранено: ")),
             qPrintable(logLines().at(0)));
    QVERIFY2(logLines().at(0).contains(reason), qPrintable(logLines().at(0)));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

void tst_PlotControlExtFiles::csvHoldsEveryPointAndTheLastMeasurement()
{
    // On the fixture's clock the first result falls at 0 ms, the objects at 1234 and the second
    // result at 1234 + 766 = 2000, which the CSV gives as t_s 0, 1.234 and 2.
    connectLine();
    QVERIFY(window->findChild<QCheckBox *>(QStringLiteral("checkBox_VisibleObj")) != nullptr);
    result(123);
    now += 1234;
    // object() takes id, snr, distance and speed, while the CSV orders them id, r_cm, v_m_s, snr.
    QVERIFY(line->write(DeviceFrames::header(2) + DeviceFrames::object(4, 30, 250, -1.5)
                        + DeviceFrames::object(9, 12, 4000, 2.25)));
    // Both objects must have arrived before the clock moves on, or they would not be stamped
    // 1.234.
    QTRY_COMPARE(plotter->Keys(1).size(), 2);
    now += 766;
    result(130);
    // Added straight to the plotter, this point yields a point row but no object or result row.
    plotter->AddPointAtKey(5, 7.5, -12.25); // a slot of its own

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.csv"));
    {
        // Written on a German desktop, read as everywhere else.
        ForeignLocale german;
        QVERIFY2(german.isValid(), qPrintable(german.error()));
        QVERIFY(window->ExportCsv(path));
    }
    QTRY_COMPARE(logLines().size(), 2);
    // Eight rows are five points (two in slot 0, two in slot 1, one in slot 5), two objects and
    // one result.
    QCOMPARE(logLines().at(1), QStringLiteral("CSV сохранён: %1, строк данных: 8").arg(QDir::toNativeSeparators(path)));

    QString error;
    const QJsonObject csv = CsvCheck::read(path, &error);
    QVERIFY2(!csv.isEmpty(), qPrintable(error));
    QCOMPARE(csv.value("header").toArray().toVariantList(),
             (QVariantList{"kind", "slot", "time_iso", "t_s", "value_cm", "object_id", "r_cm", "v_m_s", "snr"}));
    QVERIFY(csv.value("bad_rows").toArray().isEmpty());
    const QJsonArray rows = csv.value("rows").toArray();
    const QJsonArray times = csv.value("epoch_ms").toArray();
    QCOMPARE(csv.value("pandas_shape").toArray().toVariantList(), (QVariantList{rows.size(), 9}));

    // Every number as a point separates decimals and nothing groups thousands (r_cm 4000 below).
    const QRegularExpression plainNumber(QStringLiteral("^(-?[0-9]+(\\.[0-9]+)?)?$"));
    // Empty fields pass, since a row leaves blank the columns that do not apply to it. A decimal
    // comma fails here; a grouped "4.000" would pass and is caught by the exact comparison with
    // "4000" below.
    for (const QJsonValue &row : rows) {
        const QJsonArray fields = row.toArray();
        // Column 0 is the kind and column 2 the ISO time, so neither is a plain number.
        for (int column = 1; column < fields.size(); ++column) {
            if (column != 2)
                QVERIFY2(plainNumber.match(fields.at(column).toString()).hasMatch(),
                         qPrintable(fields.at(column).toString()));
        }
    }

    // Every stored point, slot by slot, with its wall-clock time.
    const qint64 base = plotter->TimeBase();
    // The index runs on through both loops, which fixes the file's order: points by slot, then
    // objects, then the result.
    int at = 0;
    for (int slot : {0, 1, 5}) {
        for (int n = 0; n < plotter->Keys(slot).size(); ++n, ++at) {
            const QJsonArray row = rows.at(at).toArray();
            QCOMPARE(row.at(0).toString(), QStringLiteral("point"));
            QCOMPARE(row.at(1).toString().toInt(), slot);
            QCOMPARE(row.at(3).toString().toDouble(), plotter->Keys(slot).at(n));
            QCOMPARE(row.at(4).toString().toDouble(), plotter->Values(slot).at(n));
            // Keys are seconds from the time base; rounding absorbs the binary error, so 1.234
            // gives exactly 1234 ms.
            QCOMPARE(qint64(times.at(at).toDouble()), base + qRound64(plotter->Keys(slot).at(n) * 1000));
        }
    }
    // Without this count, empty slots would let the loop pass unchecked.
    QCOMPARE(at, 5);
    // These three compare text, so a value written as "123.0" would fail although it parses the
    // same.
    QCOMPARE(rows.at(0).toArray().at(4).toString(), QStringLiteral("123"));
    QCOMPARE(rows.at(4).toArray().at(4).toString(), QStringLiteral("-12.25"));
    QCOMPARE(rows.at(2).toArray().at(3).toString(), QStringLiteral("1.234"));

    // Only the later result, 130, has a row here; 123 survives just as a point.
    const QStringList objects[] = {{"object", "", "", "1.234", "", "4", "250", "-1.5", "30"},
                                   {"object", "", "", "1.234", "", "9", "4000", "2.25", "12"},
                                   {"result", "", "", "2", "", "3", "130", "1", "20"}};
    for (const QStringList &expected : objects) {
        QStringList row;
        for (const QJsonValue &field : rows.at(at).toArray())
            row << field.toString();
        row[2].clear(); // the time is checked through t_s above
        QCOMPARE(row, expected);
        ++at;
    }
    // Nothing may follow the result row.
    QCOMPARE(rows.size(), at);
    // Row 5 is the first object, right after the five points.
    QCOMPARE(qint64(times.at(5).toDouble()), base + 1234);
}

void tst_PlotControlExtFiles::csvFailureIsLoggedOnce()
{
    QTemporaryDir dir;
    // The folder "missing" is never created, so the file cannot be opened there.
    const QString path = dir.filePath(QStringLiteral("missing/export.csv"));
    plotter->AddPointAtKey(0, 1, 2);
    QVERIFY(!window->ExportCsv(path));
    QTRY_COMPARE(logLines().size(), 1);
    // The prefix ends with a colon after the path, where the reason follows.
    QVERIFY2(logLines().at(0).startsWith(
                     QStringLiteral("Ошибка: CSV не сохранён: %1: ").arg(QDir::toNativeSeparators(path))),
             qPrintable(logLines().at(0)));
    QVERIFY(!QFileInfo::exists(path));
}

// QTEST_MAIN sets up a QApplication, which the window's widgets need.
QTEST_MAIN(tst_PlotControlExtFiles)
#include "tst_plotcontrol_ext_files.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// viewer_ext end to end: the simulator process plays the device on one end of a socat line,
// the window reads the other end.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <qcustomplot.h>

#include "plot/replotthrottle.h"
#include "tests/support/frameerrors.h"
#include "tests/support/simulatorprocess.h"
#include "tests/support/trackerreference.h"
#include "tests/support/virtualserialline.h"
#include "tools/devsim/deviceframes.h"
#include "viewer_ext/graph_plotter.h"
#include "viewer_ext/mainwindow.h"

class tst_E2EViewerExt : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void simulatedMeasurementsShowUp();
    void badFramesAreReportedAndGoodOnesArrive();
    void noiseCostsNoFrame_data();
    void noiseCostsNoFrame();
    void fakeFramesAndStrayBytesCostNoMeasurement();
    void keepsUpWithTheFullLineRate();
    void evenStreamNeverShowsAnEmptyTable();

private:
    void connectWindow();
    int logCount(const QString &text) const;
    FrameErrors errors() const { return FrameErrors::inLog(child<QTextEdit>("textEdit_log")->toPlainText()); }
    template<typename T>
    T *child(const char *name) const
    {
        return window->findChild<T *>(QLatin1String(name));
    }

    VirtualSerialLine *line = nullptr;
    MainWindow *window = nullptr;
};

void tst_E2EViewerExt::init()
{
    line = new VirtualSerialLine;
    QVERIFY2(line->start(false), qPrintable(line->error()));
    qputenv("VIEWER_EXTRA_PORTS", line->devicePath().toLocal8Bit());
    window = new MainWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void tst_E2EViewerExt::cleanup()
{
    delete window;
    delete line;
    qunsetenv("VIEWER_EXTRA_PORTS");
}

void tst_E2EViewerExt::connectWindow()
{
    // The virtual line is first in the list, as in the demo: one click connects.
    QCOMPARE(child<QComboBox>("comboBox_com_list")->currentText(), line->devicePath());
    child<QToolButton>("toolButton_connect")->click();
    QTRY_VERIFY(child<QTextEdit>("textEdit_log")->toPlainText().contains(QStringLiteral("Подключение...OK")));
}

int tst_E2EViewerExt::logCount(const QString &text) const
{
    return child<QTextEdit>("textEdit_log")->toPlainText().count(text);
}

void tst_E2EViewerExt::simulatedMeasurementsShowUp()
{
    connectWindow();
    child<QCheckBox>("checkBox_VisibleObj")->click();
    SimulatorProcess sim;
    QVERIFY(sim.run(
            {"--port", line->testPath(), "--rate", "50", "--count", "40", "--objects", "3", "--random-chunks"}));
    QVERIFY2(sim.finish(), qPrintable(sim.errorOutput()));
    QCOMPARE(sim.summary().messages, 40);

    graph_plotter *plotter = window->graphPlotter();
    // Every result is plotted; the objects of the first measurement came before the plot restarted.
    QTRY_COMPARE(plotter->keys(0).size(), 40);
    QTRY_COMPARE(plotter->keys(1).size(), 39 * 3);
    QCOMPARE(plotter->graph(1)->dataCount(), 39 * 3);
    QVERIFY(plotter->graph(1)->visible());

    // Table and label show the last measurement once the next picture is made.
    auto *table = child<QTableWidget>("tableWidget_Tracker");
    auto *labelWidget = child<QLabel>("label_rezult");
    const QRegularExpression label(
            QStringLiteral("^Резальтат \\(D/V/SNR\\): \\d+\\(см\\) / -?\\d+\\.\\d\\(м/с\\) / \\d+ $"));
    const QString lastR = QString::number(plotter->values(0).last(), 'f', 0);
    QTRY_COMPARE(labelWidget->text().section(QLatin1Char(' '), 2, 2).section(QLatin1Char('('), 0, 0), lastR);
    QVERIFY2(label.match(labelWidget->text()).hasMatch(), qPrintable(labelWidget->text()));
    QStringList ids;
    for (int r = 0; r < 3; ++r) {
        ids << table->item(r, 0)->text();
        QVERIFY(table->item(r, 1)->text().toInt() >= 30);
        QVERIFY(table->item(r, 2)->text().contains(QLatin1Char('.')));
        QVERIFY(!table->item(r, 3)->text().isEmpty());
    }
    QCOMPARE(ids, (QStringList{"1", "2", "3"}));
    QVERIFY(table->item(3, 0)->text().isEmpty());

    // The label shows the nearest object: its distance is the smallest in the table.
    int nearest = INT_MAX;
    for (int r = 0; r < 3; ++r)
        nearest = qMin(nearest, table->item(r, 1)->text().toInt());
    QCOMPARE(lastR.toInt(), nearest);
    QCOMPARE(logCount(QStringLiteral("Ошибка")), 0);
}

void tst_E2EViewerExt::badFramesAreReportedAndGoodOnesArrive()
{
    connectWindow();
    SimulatorProcess sim;
    QVERIFY(sim.run({"--port", line->testPath(), "--rate", "100", "--count", "120", "--objects", "2", "--bad-crc",
                     "0.05", "--bad-end", "0.03", "--stray", "0.2", "--seed", "7"}));
    QVERIFY2(sim.finish(), qPrintable(sim.errorOutput()));
    const SimulatorProcess::Summary s = sim.summary();
    QVERIFY2(s.badCrc > 0 && s.badEnd > 0 && s.stray > 0, qPrintable(sim.errorOutput()));

    // Every spoiled frame is told, a busy second's beyond the first few in one summary line; a
    // stray sync byte adds a false start of its own now and then.
    QTRY_VERIFY(errors().crc >= int(s.badCrc));
    QTRY_VERIFY(errors().end >= int(s.badEnd));
    QVERIFY(errors().total() <= int(s.badCrc + s.badEnd + 3 * s.stray));
    QVERIFY(errors().summaries > 0);
    // Only spoiled results are missing from slot 0.
    const int results = window->graphPlotter()->keys(0).size();
    QVERIFY2(results >= 120 - s.badCrc - s.badEnd && results < 120, qPrintable(QString::number(results)));
}

// Ten valid result frames, each after the same noise, 50 ms apart, as a noisy line brings them.
void tst_E2EViewerExt::noiseCostsNoFrame_data()
{
    QTest::addColumn<QByteArray>("noise");
    const QByteArray result = QByteArray::fromHex("AAAA0D07051ED204000014 0D5555");
    QByteArray damaged = result;
    damaged[11] = char(0x77);
    QByteArray random(40, Qt::Uninitialized);
    QRandomGenerator generator(21);
    for (char &c : random)
        c = char(generator.bounded(256));

    QTest::addRow("none") << QByteArray();
    QTest::addRow("55 55") << QByteArray::fromHex("5555");
    QTest::addRow("AA") << QByteArray::fromHex("AA");
    QTest::addRow("00 AA") << QByteArray::fromHex("00AA");
    QTest::addRow("AA AA 01 02") << QByteArray::fromHex("AAAA0102");
    QTest::addRow("AA AA AA") << QByteArray::fromHex("AAAAAA");
    QTest::addRow("the first 7 bytes of a frame") << result.left(7);
    QTest::addRow("the first 13 bytes of a frame") << result.left(13);
    QTest::addRow("a frame with a bad checksum") << damaged;
    QTest::addRow("AA AA just before a frame's end") << result.left(11) + QByteArray::fromHex("AAAA5555");
    QTest::addRow("40 random bytes of every value") << random;
}

void tst_E2EViewerExt::noiseCostsNoFrame()
{
    QFETCH(QByteArray, noise);
    QVERIFY2(line->restart(true), qPrintable(line->error()));
    connectWindow();
    // Each frame a little different, so that each one shown is known to be its own.
    QByteArray stream;
    for (int i = 0; i < 10; ++i) {
        const QByteArray frame = DeviceFrames::trackerFrame(
                0x070D, QByteArray::fromHex("0500") + char(10 + i) + QByteArray::fromHex("00000000"));
        stream += noise + frame;
        QVERIFY(line->write(noise + frame));
        QTest::qWait(50);
    }
    // The false starts are counted as the reference scan counts them, each one logged.
    const QByteArray events = trackerReferenceScan(stream);
    int failed = 0;
    for (int i = 0; i < events.size(); i += 15)
        failed += events.at(i) == 'F' ? 0 : 1;
    QTRY_COMPARE(window->graphPlotter()->keys(0).size(), 10);
    QTRY_COMPARE(errors().total(), failed);
    QCOMPARE(window->graphPlotter()->values(0), (QVector<double>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
}

// At the full line rate with frame-like bursts and stray bytes of every value between the frames,
// every measurement arrives whole.
void tst_E2EViewerExt::fakeFramesAndStrayBytesCostNoMeasurement()
{
    connectWindow();
    child<QCheckBox>("checkBox_VisibleObj")->click();
    SimulatorProcess sim;
    QVERIFY(sim.run({"--port", line->testPath(), "--rate", "max", "--count", "600", "--objects", "3", "--stray", "0.1",
                     "--fake-frames", "0.1", "--seed", "11"}));
    QVERIFY2(sim.finish(), qPrintable(sim.errorOutput()));
    const SimulatorProcess::Summary s = sim.summary();
    QVERIFY2(s.stray > 100 && s.fakeFrames > 100 && s.dropped == 0, qPrintable(sim.errorOutput()));
    QTRY_COMPARE_WITH_TIMEOUT(window->graphPlotter()->keys(0).size(), int(s.messages), 5000);
    QCOMPARE(window->graphPlotter()->keys(1).size(), int(s.messages - 1) * 3);
    QTRY_VERIFY(errors().total() >= int(s.fakeFrames) / 2);
}

void tst_E2EViewerExt::keepsUpWithTheFullLineRate()
{
    connectWindow();
    child<QCheckBox>("checkBox_VisibleObj")->click();
    SimulatorProcess sim;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(sim.run({"--port", line->testPath(), "--rate", "max", "--duration", "4"}));
    QVERIFY2(sim.finish(), qPrintable(sim.errorOutput()));
    const qint64 sent = sim.summary().messages;
    QVERIFY2(sent > 500, qPrintable(sim.errorOutput()));
    QCOMPARE(sim.summary().dropped, 0);
    // Everything sent arrives and is drawn within a moment of the end of the stream.
    QTRY_COMPARE_WITH_TIMEOUT(window->graphPlotter()->keys(0).size(), int(sent), 2000);
    QCOMPARE(window->graphPlotter()->keys(1).size(), int(sent - 1) * 3);
    qInfo("%lld measurements (%lld frames) in %.2f s", sent, sent * 5, clock.elapsed() / 1000.0);
}

// Bytes arriving a few at a time, as from a real port, put many pictures between a header and its
// objects: every picture, and every grab of the table taken at one, still shows a measurement.
void tst_E2EViewerExt::evenStreamNeverShowsAnEmptyTable()
{
    connectWindow();
    auto *table = child<QTableWidget>("tableWidget_Tracker");
    ReplotThrottle *throttle = window->graphPlotter()->pictures();
    int pictures = 0;
    int filled = 0;
    QStringList empty;
    QVector<QImage> grabs;
    connect(throttle, &ReplotThrottle::shown, this, [&] {
        ++pictures;
        const bool shows = !table->item(0, 0)->text().isEmpty() && !table->item(2, 0)->text().isEmpty();
        if (shows)
            ++filled;
        else if (filled > 0)
            empty << QStringLiteral("picture %1").arg(pictures);
        if (filled > 0 && pictures % 2 == 0 && grabs.size() < 30)
            grabs << table->viewport()->grab(table->visualItemRect(table->item(0, 0))).toImage();
    });
    SimulatorProcess sim;
    QVERIFY(sim.run(
            {"--port", line->testPath(), "--rate", "max", "--objects", "3", "--even-bytes", "4", "--duration", "2.5"}));
    QVERIFY2(sim.finish(), qPrintable(sim.errorOutput()));
    // What is still on its way reaches a few more pictures.
    QTest::qWait(300);
    QVERIFY2(empty.isEmpty(), qPrintable(empty.join(QStringLiteral(", "))));
    QVERIFY2(filled >= 30, qPrintable(QString::number(filled)));
    QCOMPARE(grabs.size(), 30);
    // A cell with its number has pixels far darker than its background.
    for (int n = 0; n < grabs.size(); ++n) {
        const QImage &image = grabs.at(n);
        const int background = qGray(image.pixel(1, 1));
        int dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                dark += qAbs(qGray(image.pixel(x, y)) - background) > 80;
        }
        QVERIFY2(dark > 5, qPrintable(QStringLiteral("grab %1 shows an empty cell").arg(n)));
    }
}

QTEST_MAIN(tst_E2EViewerExt)
#include "tst_e2e_viewer_ext.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The status line: counts since the operator's connect, link states, the silence warning.
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QtTest>

#include <algorithm>

#include "linkview/nameshortener.h"
#include "linkview/statusline.h"

namespace {

// Drives StatusLine as a program would, by feeding it running totals and link events, then reads
// back its text, its warning flag and the labels in the bar. The line subtracts the totals held at
// the operator's connect, so tests pass ever-growing counters and expect differences. Silence is
// measured in real time, which is why some tests wait for seconds. Where a test reads the text
// without running the event loop after new counters, it calls refresh() first. The name-shortening
// rules are checked directly on NameShortener, without a bar.
LinkCounters counts(qint64 bytes, qint64 frames, qint64 crc = 0, qint64 end = 0, qint64 resyncs = 0)
{
    LinkCounters c;
    c.bytes = bytes;
    c.frames = frames;
    c.crcErrors = crc;
    c.endErrors = end;
    c.resyncs = resyncs;
    return c;
}

} // namespace

// Each test that needs a bar builds its own window and line, so no baseline or link state carries
// over from one to the next.
class tst_StatusLine : public QObject
{
    Q_OBJECT

private slots:
    void fieldsOfEachProgram_data();
    void fieldsOfEachProgram();
    void narrowBarGivesWayByRank();
    void shortenedNames_data();
    void shortenedNames();
    void countsStartAtTheOperatorsConnect();
    void lostLinkKeepsItsReasonUntilDisconnect();
    void silenceWarnsOnlyWhileConnected();
    void bytesWithoutFramesAreToldApart();
    void extraFieldComesBeforeTheAge();
};

void tst_StatusLine::fieldsOfEachProgram_data()
{
    // The flags travel as a plain int, which test data can hold without registering a type, and
    // are turned back into Fields in the test.
    QTest::addColumn<int>("fields");
    QTest::addColumn<bool>("records");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("absent");
    // The test feeds a resync count to this row too; a counter that was not asked for must stay
    // out of the text even when it is not zero.
    QTest::addRow("viewer_ext") << int(StatusLine::CrcErrors | StatusLine::EndErrors) << false
                                << QStringList{"Отключено", "Байт: 140", "Кадров: 9", "Ошибки CRC: 2",
                                               "Ошибки конца: 1"}
                                << QStringList{"Ресинхр.", "Записей"};
    // With records set, the same frame count of 9 appears under "Записей" and "Кадров" must be
    // gone.
    QTest::addRow("viewer") << int(StatusLine::Resyncs) << true
                            << QStringList{"Отключено", "Байт: 140", "Записей: 9", "Ресинхр.: 4"}
                            << QStringList{"CRC", "конца", "Кадров"};
}

void tst_StatusLine::fieldsOfEachProgram()
{
    QFETCH(int, fields);
    QFETCH(bool, records);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, absent);
    QMainWindow window;
    StatusLine line(window.statusBar(), StatusLine::Fields(fields), records);
    // The five values all differ, so a field wired to the wrong counter shows a wrong number. The
    // line was never connected, so nothing is subtracted and the totals appear as given.
    line.setCounters(counts(140, 9, 2, 1, 4));
    line.refresh();
    const QString text = line.text();
    for (const QString &s : shown)
        QVERIFY2(text.contains(s), qPrintable(text + " lacks " + s));
    for (const QString &s : absent)
        QVERIFY2(!text.contains(s), qPrintable(text + " has " + s));
}

void tst_StatusLine::countsStartAtTheOperatorsConnect()
{
    QMainWindow window;
    StatusLine line(window.statusBar(), StatusLine::CrcErrors | StatusLine::EndErrors);
    // Totals from before the connect become the baseline: 1000 bytes, 50 frames, 3 CRC errors and
    // 2 end errors, all shown as 0 once connected.
    line.setCounters(counts(1000, 50, 3, 2));
    line.setConnected(true, QStringLiteral("/dev/ttyUSB0"));
    QVERIFY2(line.text().contains(QStringLiteral("Подключено: /dev/ttyUSB0")), qPrintable(line.text()));
    QVERIFY2(line.text().contains(QStringLiteral("Байт: 0 | Кадров: 0")), qPrintable(line.text()));

    // Less the baseline: 1140 - 1000 = 140 bytes, 59 - 50 = 9 frames, 4 - 3 = 1 CRC error, 2 - 2 =
    // 0 end errors.
    line.setCounters(counts(1140, 59, 4, 2));
    line.refresh();
    QVERIFY2(line.text().contains(QStringLiteral("Байт: 140 | Кадров: 9")), qPrintable(line.text()));
    QVERIFY2(line.text().contains(QStringLiteral("Ошибки CRC: 1 | Ошибки конца: 0")), qPrintable(line.text()));

    // A link that comes back goes on counting; only the operator's own connect starts anew.
    line.setLost(QStringLiteral("устройство отключено"));
    // setConnected(false) only reports that the port closed. The baseline survives it, so the next
    // connect still shows 140.
    line.setConnected(false, QString());
    line.setConnected(true, QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(line.shown().bytes, 140);
    // setDisconnected() is the operator's act: the connect after it takes 1140 and 59 as the new
    // baseline, and both counts fall to 0.
    line.setDisconnected();
    line.setConnected(true, QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(line.shown().bytes, 0);
    QCOMPARE(line.shown().frames, 0);
}

void tst_StatusLine::lostLinkKeepsItsReasonUntilDisconnect()
{
    QMainWindow window;
    StatusLine line(window.statusBar(), StatusLine::Resyncs, true);
    line.setConnected(true, QStringLiteral("/dev/ttyUSB0"));
    line.setLost(QStringLiteral("устройство отключено"));
    // The closed port that follows a loss does not turn it into a plain disconnect.
    line.setConnected(false, QString());
    QVERIFY2(line.text().startsWith(QStringLiteral("Связь потеряна: устройство отключено")), qPrintable(line.text()));
    QVERIFY(!line.warnsNoData());
    // Only this call clears the reason kept since setLost().
    line.setDisconnected();
    QVERIFY2(line.text().startsWith(QStringLiteral("Отключено")), qPrintable(line.text()));
}

void tst_StatusLine::silenceWarnsOnlyWhileConnected()
{
    QMainWindow window;
    StatusLine line(window.statusBar(), StatusLine::CrcErrors | StatusLine::EndErrors);
    line.setConnected(true, QStringLiteral("/dev/ttyUSB0"));
    // The promise, in figures of its own: no warning 1.5 s after the last frame, the warning by
    // 2.5 s. Started before the frame, `atMost` is never less than the line's own silence.
    QElapsedTimer atMost;
    atMost.start();
    line.setCounters(counts(14, 1));
    // Started after the frame, this clock never shows more than the line's own silence, so a
    // missing warning can be blamed on the line and not on a slow machine.
    QElapsedTimer atLeast;
    atLeast.start();
    QVERIFY(!line.warnsNoData());
    // Waits only for what is left of the 1.5 s; the lower bound keeps the wait from going negative
    // when the machine has already used it up.
    QTest::qWait(qMax(0, 1500 - int(atMost.elapsed())));
    // The flag is read before the clock, so the time reported is never less than the silence at
    // the moment of the look.
    const bool early = line.warnsNoData();
    const qint64 earlyMs = atMost.elapsed();
    QVERIFY2(!early, qPrintable(QStringLiteral("warned %1 ms after the last frame").arg(earlyMs)));
    // Each look at the line asks whether it warns after `atLeast` ms of silence or more.
    for (;;) {
        // Read before the flag is asked: a stall between the two can only make the real silence
        // longer than silentMs, never turn a timely warning into a failure.
        const qint64 silentMs = atLeast.elapsed();
        if (line.warnsNoData())
            break;
        QVERIFY2(silentMs < 2500, qPrintable(QStringLiteral("no warning after %1 ms of silence").arg(silentMs)));
        QTest::qWait(20);
    }
    // The flag is computed on the call, while the text is redrawn as the event loop runs, so the
    // text gets time to catch up.
    QTRY_VERIFY_WITH_TIMEOUT(line.text().contains(QStringLiteral("Нет данных 2 с")), 2000);

    // A new frame ends the warning at once.
    line.setCounters(counts(28, 2));
    line.refresh();
    QVERIFY(!line.warnsNoData());
    // The match stops at the decimal point: the age must be under a second, whatever its fraction.
    QVERIFY2(line.text().contains(QStringLiteral("Последний кадр: 0.")), qPrintable(line.text()));

    // Disconnected is not silent, only idle.
    line.setDisconnected();
    // Longer than the 2.5 s by which a connected line must have warned.
    QTest::qWait(3000);
    QVERIFY(!line.warnsNoData());
    QVERIFY2(!line.text().contains(QStringLiteral("Нет данных")), qPrintable(line.text()));
}

// Bytes that keep coming without a valid frame (noise, a wrong device) are told apart from a
// silent line.
void tst_StatusLine::bytesWithoutFramesAreToldApart()
{
    QMainWindow window;
    StatusLine line(window.statusBar(), StatusLine::CrcErrors | StatusLine::EndErrors);
    line.setConnected(true, QStringLiteral("/dev/ttyUSB0"));
    line.setCounters(counts(14, 1));
    QTimer feed;
    qint64 bytes = 14;
    // Every 100 ms the byte total grows by 100 while the frame total stays at 1, so only the age
    // of the last frame increases.
    connect(&feed, &QTimer::timeout, &line, [&] { line.setCounters(counts(bytes += 100, 1)); });
    feed.start(100);
    QTRY_VERIFY_WITH_TIMEOUT(line.text().contains(QStringLiteral("Нет верных кадров 2 с")), 4000);
    QVERIFY(line.warnsNoData());
    // With the bytes stopped as well, the wording must change from "no valid frames" to "no data";
    // the 4 s leave room for the silence to build up.
    feed.stop();
    QTRY_VERIFY_WITH_TIMEOUT(line.text().contains(QStringLiteral("Нет данных ")), 4000);
}

void tst_StatusLine::extraFieldComesBeforeTheAge()
{
    QMainWindow window;
    StatusLine line(window.statusBar(), StatusLine::Resyncs, true);
    QLabel *extra = line.addField();
    extra->setText(QStringLiteral("Запись: 12 КБ"));
    line.setConnected(true, QStringLiteral("p"));
    line.setCounters(counts(6, 1));
    // Wide enough that no field has to give way, since the last check wants the extra label
    // visible.
    window.resize(1400, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    line.refresh();
    const QString text = line.text();
    // A missing extra field gives -1 and fails here as well.
    QVERIFY2(text.indexOf(QStringLiteral("Запись: 12 КБ")) > text.indexOf(QStringLiteral("Ресинхр.")),
             qPrintable(text));
    QVERIFY2(text.indexOf(QStringLiteral("Запись: 12 КБ")) < text.indexOf(QStringLiteral("Последний")),
             qPrintable(text));
    QVERIFY(extra->isVisibleTo(&window));
}

// Any width: the fields shown are those of the highest ranks, the state and the no-data warning
// are whole, the port keeps its whole path while counters can go, and its device part while the
// error counters can; nothing overlaps or runs past the bar, and the line's text stays whole.
void tst_StatusLine::narrowBarGivesWayByRank()
{
    const QString port = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0");
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    StatusLine line(window.statusBar(), StatusLine::CrcErrors | StatusLine::EndErrors);
    QLabel *extra = line.addField();
    extra->setText(QStringLiteral("Запись: 12 КБ"));
    line.setConnected(true, port);
    line.setCounters(counts(223456, 8890, 14, 3));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // No frame follows the first counters, so the warning comes up and stays through the whole
    // sweep, taking its share of the width.
    QTRY_VERIFY_WITH_TIMEOUT(line.warnsNoData(), 4000);
    auto *box = window.statusBar()->findChild<QWidget *>(QStringLiteral("statusFields"));
    QVERIFY(box);

    // Lowest rank first, as they give way.
    const QStringList ranks{"Байт:", "Кадров:", "Ошибки конца:", "Ошибки CRC:", "Запись:"};
    const QString rate = QStringLiteral(" кадр/с");
    const QChar ellipsis(0x2026);
    int sawWhole = 0, sawDevice = 0, sawCut = 0;
    // 63 widths, from room for everything down to a bar where even the device name is cut.
    for (int width = 2000; width >= 450; width -= 25) {
        window.resize(width, 200);
        // Lets the resize reach the bar and its layout before the labels are measured.
        QApplication::processEvents();
        line.refresh();
        QLabel *state = nullptr;
        QLabel *warning = nullptr;
        QStringList shown;
        int right = -1;
        QList<QLabel *> labels = box->findChildren<QLabel *>();
        // findChildren() returns labels in child order; the overlap check below needs them from
        // left to right.
        std::sort(labels.begin(), labels.end(), [](QLabel *a, QLabel *b) { return a->x() < b->x(); });
        for (QLabel *label : labels) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            // QRect::right() is the last pixel inside the label, so the next one must start beyond
            // it. Starting from -1 lets the first label sit at 0.
            QVERIFY2(label->x() > right && label->geometry().right() < box->width(), qPrintable(label->text()));
            right = label->geometry().right();
            // A label narrower than its text would be clipped without any sign of it.
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
                     qPrintable(label->text()));
            if (label->text().startsWith(QStringLiteral("Подключено: ")))
                state = label;
            else if (label->text().startsWith(QStringLiteral("Нет данных")))
                warning = label;
            else
                shown << label->text();
        }
        QVERIFY2(state, qPrintable(QString::number(width)));
        QVERIFY(warning);
        // Section 2 of "Нет данных 5 с" is "5". Rebuilding the text around it proves that nothing
        // was cut or added, whatever second the sweep has reached.
        QCOMPARE(warning->text(), QStringLiteral("Нет данных %1 с").arg(warning->text().section(' ', 2, 2)));
        QVERIFY2(state->text().endsWith(QStringLiteral("port0")), qPrintable(QString::number(width) + state->text()));
        // The labels may be shortened, but text() must still give the full port and counts.
        QVERIFY(line.text().contains(port));
        QVERIFY(line.text().contains(QStringLiteral("Байт: 223456")));

        const auto has = [&](const QString &start) {
            return std::any_of(shown.cbegin(), shown.cend(), [&](const QString &t) { return t.contains(start); });
        };
        // A field shows only with every field above it.
        for (int i = 0; i + 1 < ranks.size(); ++i)
            QVERIFY2(!has(ranks.at(i)) || has(ranks.at(i + 1)), qPrintable(shown.join(" | ")));
        // The frame rate ranks below even the byte count, so it goes first.
        QVERIFY2(!has(rate) || has(ranks.first()), qPrintable(shown.join(" | ")));
        // "Подключено: " is 12 characters long; the rest is the port as shown.
        const QString detail = state->text().mid(12);
        if (detail == port) {
            ++sawWhole;
        } else if (detail == QString(ellipsis) + QStringLiteral("/usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0")) {
            ++sawDevice;
            QVERIFY2(!has(rate) && !has(QStringLiteral("Байт:")), qPrintable(shown.join(" | ")));
        } else {
            ++sawCut;
            QVERIFY2(!has(QStringLiteral("Кадров:")) && !has(QStringLiteral("Ошибки")), qPrintable(shown.join(" | ")));
            QVERIFY2(detail.count(ellipsis) >= 1, qPrintable(detail));
        }
    }
    // Each of the three forms must turn up at some width; otherwise the checks tied to it would
    // have passed without running.
    QVERIFY2(sawWhole > 0 && sawDevice > 0 && sawCut > 0,
             qPrintable(QStringLiteral("%1 %2 %3").arg(sawWhole).arg(sawDevice).arg(sawCut)));
}

void tst_StatusLine::shortenedNames_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("chars");
    QTest::addColumn<QString>("kept");
    // The whole path is 62 characters and the device part 44, so at about 60 the directories go
    // and the device name stays whole.
    QTest::addRow("by-id port, roomy") << "port"
                                       << "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0" << 60
                                       << "usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0";
    // At 24 the maker's part goes as well; the 19 characters kept hold the serial number that
    // tells two like adapters apart.
    QTest::addRow("by-id port, tight") << "port"
                                       << "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0" << 24
                                       << "A10K3XYZ-if00-port0";
    QTest::addRow("short port") << "port"
                                << "/dev/ttyUSB0" << 14 << "ttyUSB0";
    // The stamp alone has 19 characters against room for 12, yet it is kept whole and overruns.
    QTest::addRow("recording") << "file"
                               << "2026_12_13 22_49_34_rx.vcap" << 12 << "2026_12_13 22_49_34";
    QTest::addRow("older recording") << "file"
                                     << "session-2026-12-13_22-49-34_rx.vcap" << 20 << "2026-12-13_22-49-34";
    // With no stamp to protect, the extension is what must survive.
    QTest::addRow("file without a time") << "file"
                                         << "bench_run_of_the_long_afternoon.vcap" << 16 << ".vcap";
}

// Shortened names keep what tells them apart.
void tst_StatusLine::shortenedNames()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(int, chars);
    QFETCH(QString, kept);
    const QFontMetrics metrics(QApplication::font());
    // Room is given in average characters of the font in use, so the rows hold on any machine's
    // font.
    const int width = chars * metrics.averageCharWidth();
    const QString shown = kind == QLatin1String("port") ? NameShortener::port(name, metrics, width)
                                                        : NameShortener::file(name, metrics, width);
    QVERIFY2(shown.contains(kept), qPrintable(shown));
    // Only the stamp of a file may overrun the room, never by more than itself.
    const QString ellipsis(QChar(0x2026));
    // A file may take the stamp plus an ellipsis on either side when that is wider than the room;
    // a port gets no such allowance.
    const int most =
            kind == QLatin1String("port") ? width : qMax(width, metrics.horizontalAdvance(ellipsis + kept + ellipsis));
    QVERIFY2(metrics.horizontalAdvance(shown) <= most, qPrintable(shown));
    if (shown != name)
        QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
}

// Widgets and QApplication::font() need the application object that this main creates.
QTEST_MAIN(tst_StatusLine)
#include "tst_statusline.moc"

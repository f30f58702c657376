// The status line: counts since the operator's connect, link states, the silence warning.
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QtTest>

#include "elidinglabel.h"
#include "statusline.h"

namespace {

// Checks StatusLine by the text it shows in the status bar of a real QMainWindow. A test builds
// its own window and line, feeds link events through setConnected(), setLost() and
// setDisconnected() and running totals through setCounters(), then reads text(), shown() or the
// labels themselves. The totals made by counts() grow like a link's own, while the line shows them
// less what they were at the operator's connect. The tests on silence and on bytes without frames
// let the event loop run and so take seconds of real time.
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

class tst_StatusLine : public QObject
{
    Q_OBJECT

private slots:
    void fieldsOfEachProgram_data();
    void fieldsOfEachProgram();
    void narrowBarKeepsTheCountersWhole();
    void countsStartAtTheOperatorsConnect();
    void lostLinkKeepsItsReasonUntilDisconnect();
    void silenceWarnsOnlyWhileConnected();
    void bytesWithoutFramesAreToldApart();
    void extraFieldComesBeforeTheAge();
    void longPortNameFollowsPortAndFont();
};

void tst_StatusLine::fieldsOfEachProgram_data()
{
    // The flags travel as a plain int and become StatusLine::Fields again in the test.
    QTest::addColumn<int>("fields");
    QTest::addColumn<bool>("records");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("absent");
    // The test sets five different nonzero counts (140, 9, 2, 1, 4), so a number found after a
    // label can only be its own counter, and an absent label is absent by choice of fields, not
    // because its count is zero.
    QTest::addRow("viewer_ext") << int(StatusLine::CrcErrors | StatusLine::EndErrors) << false
                                << QStringList{"Отключено", "Байт: 140", "Кадров: 9", "Ошибки CRC: 2", "Ошибки конца: 1"}
                                << QStringList{"Ресинхр.", "Записей"};
    // With records set, the same 9 is called "Записей" instead of "Кадров". The absent texts are
    // bare fragments, so they match whatever number might follow.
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
    // The window is declared first and so is destroyed last: the status bar outlives the line that
    // writes to it.
    StatusLine line(window.statusBar(), StatusLine::Fields(fields), records);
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
    // These totals come before the connect and become its zero point: 1000 bytes, 50 frames, 3 CRC
    // errors, 2 end errors.
    line.setCounters(counts(1000, 50, 3, 2));
    line.setConnected(true, QStringLiteral("/dev/ttyUSB0"));
    QVERIFY2(line.text().contains(QStringLiteral("Подключено: /dev/ttyUSB0")), qPrintable(line.text()));
    // No refresh() in between: the connect itself must bring the zeros into the text.
    QVERIFY2(line.text().contains(QStringLiteral("Байт: 0 | Кадров: 0")), qPrintable(line.text()));

    // Less the zero point this gives 1140 - 1000 = 140 bytes, 59 - 50 = 9 frames, 4 - 3 = 1 CRC
    // error and 2 - 2 = 0 end errors.
    line.setCounters(counts(1140, 59, 4, 2));
    line.refresh();
    QVERIFY2(line.text().contains(QStringLiteral("Байт: 140 | Кадров: 9")), qPrintable(line.text()));
    QVERIFY2(line.text().contains(QStringLiteral("Ошибки CRC: 1 | Ошибки конца: 0")), qPrintable(line.text()));

    // A link that comes back goes on counting; only the operator's own connect starts anew.
    line.setLost(QStringLiteral("устройство отключено"));
    line.setConnected(false, QString());
    line.setConnected(true, QStringLiteral("/dev/ttyUSB0"));
    // The zero point is still 1000, so 1140 reads as 140 after the link's return.
    QCOMPARE(line.shown().bytes, 140);
    // setDisconnected() is the operator's step. The next connect takes 1140 and 59 as its new zero
    // point, hence the two zeros below.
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
    // A lost link already states its trouble, so the silence warning stays off.
    QVERIFY(!line.warnsNoData());
    line.setDisconnected();
    QVERIFY2(line.text().startsWith(QStringLiteral("Отключено")), qPrintable(line.text()));
}

void tst_StatusLine::silenceWarnsOnlyWhileConnected()
{
    QMainWindow window;
    StatusLine line(window.statusBar(), StatusLine::CrcErrors | StatusLine::EndErrors);
    QElapsedTimer clock;
    // Started before the connect, so the clock never reads less than the line's own measure of
    // silence; the check against silenceMs then proves that the warning did not come early.
    clock.start();
    line.setConnected(true, QStringLiteral("/dev/ttyUSB0"));
    line.setCounters(counts(14, 1));
    QVERIFY(!line.warnsNoData());
    // Polled with the event loop running. The text names second 2 exactly, so it has to be caught
    // while it stands.
    QTRY_VERIFY_WITH_TIMEOUT(line.text().contains(QStringLiteral("Нет данных 2 с")), 4000);
    QVERIFY(clock.elapsed() >= StatusLine::silenceMs);
    QVERIFY(line.warnsNoData());

    // A new frame ends the warning at once.
    line.setCounters(counts(28, 2));
    line.refresh();
    QVERIFY(!line.warnsNoData());
    // Ends at the decimal point, so any age below one second matches.
    QVERIFY2(line.text().contains(QStringLiteral("Последний кадр: 0.")), qPrintable(line.text()));

    // Disconnected is not silent, only idle.
    line.setDisconnected();
    // Longer than the silence limit by two refreshes, so a wrong warning would have had time to
    // appear.
    QTest::qWait(StatusLine::silenceMs + 2 * StatusLine::refreshMs);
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
    // Every 100 ms the byte total grows by 100 (114, 214, ...) while the frame total stays at 1,
    // so only the frames grow old.
    connect(&feed, &QTimer::timeout, &line, [&] { line.setCounters(counts(bytes += 100, 1)); });
    feed.start(100);
    QTRY_VERIFY_WITH_TIMEOUT(line.text().contains(QStringLiteral("Нет верных кадров 2 с")), 4000);
    QVERIFY(line.warnsNoData());
    feed.stop();
    // With the feed stopped the bytes fall silent too and the wording must change. No number of
    // seconds is given, since it depends on when the last bytes came.
    QTRY_VERIFY_WITH_TIMEOUT(line.text().contains(QStringLiteral("Нет данных ")), 4000);
}

void tst_StatusLine::extraFieldComesBeforeTheAge()
{
    QMainWindow window;
    StatusLine line(window.statusBar(), StatusLine::Resyncs, true);
    // The caller fills the returned label; its text has to turn up in line.text() as well.
    QLabel *extra = line.addField();
    extra->setText(QStringLiteral("Запись: 12 КБ"));
    line.setConnected(true, QStringLiteral("p"));
    line.setCounters(counts(6, 1));
    line.refresh();
    const QString text = line.text();
    QVERIFY2(text.indexOf(QStringLiteral("Запись: 12 КБ")) > text.indexOf(QStringLiteral("Ресинхр.")), qPrintable(text));
    // indexOf() gives -1 for a missing text, so this also fails when the age is not there at all.
    QVERIFY2(text.indexOf(QStringLiteral("Запись: 12 КБ")) < text.indexOf(QStringLiteral("Последний")), qPrintable(text));
    // The window is never shown, so isVisible() would be false; isVisibleTo() asks whether the
    // label would appear along with it.
    QVERIFY(extra->isVisibleTo(&window));
}

// Too little room for every field: the state and the age give way with an ellipsis, the counters
// are read whole, and the line's text stays the whole text.
void tst_StatusLine::narrowBarKeepsTheCountersWhole()
{
    const QString port = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0");
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    StatusLine line(window.statusBar(), StatusLine::CrcErrors | StatusLine::EndErrors);
    line.setCounters(counts(123456, 7890, 12, 3));
    line.setConnected(false, QString());
    line.setDisconnected();
    // The connect takes 123456 and 7890 as zero point, so the totals set next read as 100000 bytes
    // and 1000 frames.
    line.setConnected(true, port);
    line.setCounters(counts(223456, 8890, 14, 3));
    window.resize(850, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    line.refresh();
    // Lets the layout settle for the new texts before any widths are measured.
    QApplication::processEvents();

    int shrunk = 0;
    for (QLabel *label : window.statusBar()->findChildren<QLabel *>()) {
        if (label->text().isEmpty())
            continue;
        // An ElidingLabel may be cut, but only with the ellipsis at its end; every other label
        // with text has to fit whole.
        if (auto *eliding = qobject_cast<ElidingLabel *>(label)) {
            if (eliding->shownText() != eliding->text()) {
                QVERIFY2(eliding->shownText().endsWith(QChar(0x2026)), qPrintable(eliding->shownText()));
                ++shrunk;
            }
            continue;
        }
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
                 qPrintable(label->text()));
        QVERIFY(label->geometry().right() <= window.statusBar()->width());
    }
    // Without at least one shortened label the bar was wide enough for everything, and the loop
    // has proved nothing.
    QVERIFY(shrunk >= 1);
    QVERIFY2(line.text().startsWith(QStringLiteral("Подключено: /dev/")), qPrintable(line.text()));
    QVERIFY2(line.text().contains(QStringLiteral("Байт: 100000 | Кадров: 1000")), qPrintable(line.text()));
}

// A long port name is shortened in the middle to a fixed room; a new port or a larger font
// shortens it anew.
void tst_StatusLine::longPortNameFollowsPortAndFont()
{
    const QString prefix = QStringLiteral("Подключено: ");
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    StatusLine line(window.statusBar(), {});
    QLabel *state = nullptr;
    // Refreshes the line, then finds the state label by its prefix and returns the port as shown.
    // It also leaves that label in state, which the checks on font and width use after each call.
    const auto shownPort = [&] {
        line.refresh();
        state = nullptr;
        for (auto *label : window.statusBar()->findChildren<ElidingLabel *>()) {
            if (label->text().startsWith(prefix))
                state = label;
        }
        return state ? state->text().mid(prefix.size()) : QString();
    };

    line.setConnected(true, QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0"));
    QString shown = shownPort();
    QVERIFY(state);
    QVERIFY2(shown.startsWith(QStringLiteral("/dev/")) && shown.endsWith(QStringLiteral("port0"))
                     && shown.contains(QChar(0x2026)),
             qPrintable(shown));
    // The room is 120 pixels in the label's own font, not a number of characters.
    QVERIFY(state->fontMetrics().horizontalAdvance(shown) <= 120);

    line.setConnected(false, QString());
    line.setDisconnected();
    line.setConnected(true, QStringLiteral("/dev/serial/by-id/usb-Prolific_PL2303_Serial_B77Q-if01-port1"));
    shown = shownPort();
    // The new port's own ending shows that the shortened form of the first port was not kept.
    QVERIFY2(shown.endsWith(QStringLiteral("port1")), qPrintable(shown));

    QFont font = state->font();
    // Twice the size in the same 120 pixels leaves room for fewer characters of the same port
    // name.
    font.setPointSize(font.pointSize() * 2);
    state->setFont(font);
    const QString larger = shownPort();
    QVERIFY2(larger.size() < shown.size(), qPrintable(larger));
    QVERIFY(state->fontMetrics().horizontalAdvance(larger) <= 120);
}

QTEST_MAIN(tst_StatusLine)
#include "tst_statusline.moc"

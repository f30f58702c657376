// SPDX-License-Identifier: GPL-3.0-or-later
// The operator's bench, through the real window on real socat lines: counters against what the
// simulator sent, the no-data warning, a busy port, --port with --connect in the real program,
// remembered settings, automatic reconnect, keys, tooltips and the About box. Built once per program.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include "linkview/autoreconnect.h"
#include "tools/devsim/deviceframes.h"
#include "mainwindow.h"
#include "linkview/statusline.h"
#include "tests/support/programundertest.h"
#include "tests/support/simulatorprocess.h"
#include "tests/support/virtualserialline.h"
#include "tests/support/windowprobe.h"
#include "tests/windows/programwindowfixture.h"
#include "window/windowactions.h"

namespace {

const ProgramUnderTest &program = programUnderTest();

// The adapter pulled out: the line dies and its names go with it, as the system removes the
// device node and its by-id link. A name left behind would point at a pseudo-terminal number that
// the next program to ask for one may get.
void unplug(VirtualSerialLine &line)
{
    line.cut();
    QFile::remove(line.devicePath());
    QFile::remove(line.testPath());
}

} // namespace

class tst_Operator : public QObject, private ProgramWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void countersMatchTheSimulator_data();
    void countersMatchTheSimulator();
    void noDataWarningAfterThePause();
    void busyPortGivesTheBusyLine();
    void connectsAtStartFromTheCommandLine();
    void settingsSurviveARestart();
    void autoReconnectBringsDataBack();
    void keysAndHints();

private:
    LinkCounters counters() const { return window->status()->shown(); }
    void newWindow(bool withSettings = false);

    QTemporaryDir config;
};

void tst_Operator::initTestCase()
{
    // Run by hand, outside CTest, the suite still keeps away from the operator's own settings.
    if (qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"))
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
}

void tst_Operator::init()
{
    QSettings(QStringLiteral("Vandor"), program.name).clear();
    newWindow();
}

void tst_Operator::cleanup()
{
    delete window;
    window = nullptr;
    qunsetenv("VIEWER_EXTRA_PORTS");
}

void tst_Operator::newWindow(bool withSettings)
{
    delete window;
    window = new MainWindow;
    if (withSettings)
        window->useSettings();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void tst_Operator::countersMatchTheSimulator_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<bool>("exact");
    QTest::addRow("clean") << QStringList{} << true;
    if (program.countsChecksums)
        QTest::addRow("bad checksums and ends")
                << QStringList{"--bad-crc", "0.05", "--bad-end", "0.03", "--seed", "3"} << true;
    QTest::addRow("lost bytes") << QStringList{"--lose-byte", "0.02", "--seed", "5"} << false;
}

// What the status line counts is what the simulator says it sent and spoiled.
void tst_Operator::countersMatchTheSimulator()
{
    QFETCH(QStringList, faults);
    QFETCH(bool, exact);
    VirtualSerialLine line;
    QVERIFY2(line.start(false), qPrintable(line.error()));
    connectTo(line.devicePath());

    constexpr int messages = 300;
    constexpr int objects = 2;
    SimulatorProcess sim;
    QVERIFY(sim.run(program.simulatorDevice
                    + QStringList{"--port", line.testPath(), "--rate", "150", "--count", "300", "--objects",
                                  QString::number(objects), "--random-chunks"}
                    + faults));
    QVERIFY2(sim.finish(), qPrintable(sim.errorOutput()));
    const SimulatorProcess::Summary s = sim.summary();
    QCOMPARE(s.messages, qint64(messages));
    QCOMPARE(s.dropped, 0);
    QVERIFY(s.bytes > 0);

    QTRY_COMPARE_WITH_TIMEOUT(counters().bytes, s.bytes, 5000);
    const qint64 sent = qint64(messages) * program.framesPerMessage(objects);
    if (exact) {
        QTRY_COMPARE(counters().frames, sent - s.badCrc - s.badEnd);
        QCOMPARE(counters().crcErrors, s.badCrc);
        QCOMPARE(counters().endErrors, s.badEnd);
        QCOMPARE(counters().resyncs, 0);
    } else {
        QVERIFY(s.lostBytes > 0);
        // A lost byte spoils its own frame and at most the two after it.
        QTRY_VERIFY2(counters().frames <= sent - s.lostBytes && counters().frames >= sent - 3 * s.lostBytes,
                     qPrintable(QStringLiteral("%1 of %2, %3 lost").arg(counters().frames).arg(sent).arg(s.lostBytes)));
        if (program.countsChecksums)
            QVERIFY(counters().crcErrors + counters().endErrors >= 1);
        else
            QVERIFY(counters().resyncs >= 1);
    }
    // The operator reads the same figures in the status bar.
    const QString bytesText = QStringLiteral("Байт: %1").arg(s.bytes);
    QTRY_VERIFY2(window->status()->text().contains(bytesText), qPrintable(window->status()->text()));
    QTRY_VERIFY2(window->status()->text().contains(QStringLiteral(": %1 |").arg(counters().frames)),
                 qPrintable(window->status()->text()));
    if (program.countsChecksums) {
        QVERIFY(window->status()->text().contains(QStringLiteral("Ошибки CRC: %1").arg(counters().crcErrors)));
        QVERIFY(window->status()->text().contains(QStringLiteral("Ошибки конца: %1").arg(counters().endErrors)));
    }
}

void tst_Operator::noDataWarningAfterThePause()
{
    VirtualSerialLine line;
    // The test holds its end, so the line stays up after the simulator has gone quiet.
    QVERIFY2(line.start(true), qPrintable(line.error()));
    connectTo(line.devicePath());

    SimulatorProcess sim;
    QVERIFY(sim.run(program.simulatorDevice
                    + QStringList{"--port", line.testPath(), "--rate", "20", "--duration", "2.5"}));
    QTRY_VERIFY_WITH_TIMEOUT(counters().frames > 0, 5000);
    // Frames flowing: no warning while the simulator sends, 20 a second for 2.5 s.
    QTest::qWait(2000);
    QVERIFY2(!window->status()->warnsNoData(), qPrintable(window->status()->text()));
    QVERIFY2(sim.finish(), qPrintable(sim.errorOutput()));

    QTRY_VERIFY_WITH_TIMEOUT(window->status()->text().contains(QStringLiteral("Нет данных")), 4000);
    QVERIFY(window->status()->warnsNoData());
    QVERIFY(button()->isChecked());

    // Data again clears it.
    QVERIFY(line.write(program.validFrame(1) + program.validFrame(2)));
    QTRY_VERIFY(!window->status()->text().contains(QStringLiteral("Нет данных")));
}

// Another program holds the line (the simulator, with Qt's lock on the port): one line says so.
void tst_Operator::busyPortGivesTheBusyLine()
{
    VirtualSerialLine line;
    QVERIFY2(line.start(true), qPrintable(line.error()));
    SimulatorProcess holder;
    QVERIFY(holder.run(program.simulatorDevice
                       + QStringList{"--port", line.devicePath(), "--rate", "20", "--duration", "30"}));
    // Its bytes at our end show that it has the port open.
    QVERIFY2(!line.read(1, 5000).isEmpty(), "the simulator did not open the line");

    child<QComboBox>(program.portBox)->setCurrentText(line.devicePath());
    button()->click();
    const QString busy = QStringLiteral("порт %1 занят другой программой").arg(line.devicePath());
    QTRY_COMPARE(linesWith(busy), 1);
    QVERIFY(!button()->isChecked());
    QTest::qWait(300);
    QCOMPARE(linesWith(busy), 1);
}

// The real program started with --port and --connect reads the line without a click.
void tst_Operator::connectsAtStartFromTheCommandLine()
{
    VirtualSerialLine line;
    QVERIFY2(line.start(true), qPrintable(line.error()));
    QTemporaryDir dir;
    const QString reportFile = dir.filePath(QStringLiteral("report"));
    QProcess running;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VIEWERS_RUN_REPORT"), reportFile);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    running.setProcessEnvironment(env);
    running.start(program.executable, {"-platform", "offscreen", "--port", line.devicePath(), "--connect"});
    QVERIFY(running.waitForStarted(10000));

    const auto framesReported = [&reportFile] {
        QFile f(reportFile);
        if (!f.open(QIODevice::ReadOnly))
            return qint64(-1);
        for (const QByteArray &l : f.readAll().split('\n')) {
            if (l.startsWith("frames "))
                return l.mid(7).toLongLong();
        }
        return qint64(-1);
    };
    QElapsedTimer waited;
    waited.start();
    int i = 0;
    while (framesReported() <= 0 && waited.elapsed() < 15000 && running.state() == QProcess::Running) {
        QVERIFY(line.write(program.validFrame(i++)));
        QTest::qWait(100);
    }
    const qint64 frames = framesReported();
    running.kill();
    running.waitForFinished(5000);
    QVERIFY2(frames > 0, qPrintable(QString::fromLocal8Bit(running.readAllStandardError())));
}

void tst_Operator::settingsSurviveARestart()
{
    const QString portA = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0");
    const QString portB = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K4QRS-if00-port0");
    qputenv("VIEWER_EXTRA_PORTS", (portA + QLatin1Char(':') + portB).toLocal8Bit());
    newWindow(true);

    // A size of the operator's own that the screen takes: a remembered one is kept within it.
    // Midway between the window's least and the screen's room (the offscreen screen is small).
    const QSize frame = window->frameGeometry().size() - window->size();
    const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size() - frame;
    const QSize size = ((room + window->minimumSize()) / 2).expandedTo(window->minimumSize());
    QVERIFY(size != window->size());
    window->resize(size);
    QTRY_COMPARE(window->size(), size);
    auto *splitter = child<QSplitter>("splitter_log");
    const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
    // The log a little higher than it starts, as far as the plot above it lets it. viewer_ext's
    // window at its least height on the small offscreen screen leaves the splitter no room.
    const int plotSpare = splitter->sizes().value(0) - splitter->widget(0)->minimumSizeHint().height();
    const int logHeight = child<QTextEdit>("textEdit_log")->height() + qMax(0, plotSpare) / 2;
    if (plotSpare >= 2) {
        splitter->setSizes({total - logHeight, logHeight});
        QTRY_COMPARE(child<QTextEdit>("textEdit_log")->height(), logHeight);
    } else {
        qInfo("no room to move the splitter on this screen: its restore is not checked");
    }
    child<QAbstractButton>("checkBox_autoReconnect")->click();
    child<QAbstractButton>(program.logBox)->click();
    for (const QString &box : program.rememberedBoxes)
        child<QAbstractButton>(box)->click();
    // The operator connects to the second port (absent here, so the attempt fails).
    child<QComboBox>(program.portBox)->setCurrentIndex(1);
    button()->click();
    QTRY_VERIFY(!button()->isChecked());
    window->close();
    newWindow(true);

    QTRY_COMPARE(window->size(), size);
    QTRY_COMPARE(child<QTextEdit>("textEdit_log")->height(), logHeight);
    QVERIFY(child<QAbstractButton>("checkBox_autoReconnect")->isChecked());
    QVERIFY(child<QAbstractButton>(program.logBox)->isChecked());
    for (const QString &box : program.rememberedBoxes)
        QVERIFY2(child<QAbstractButton>(box)->isChecked(), qPrintable(box));
    if (!program.rememberedBoxes.isEmpty())
        QVERIFY(program.rememberedBoxesTakeEffect(window));
    QCOMPARE(child<QComboBox>(program.portBox)->currentText(), portB);
    // Remembered where the suite's own configuration lives, under the program's name.
    QVERIFY(QFile::exists(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/Vandor/") + program.name
                          + QStringLiteral(".conf")));

    // A remembered port that is not listed is not typed in: the first listed one stays current.
    qputenv("VIEWER_EXTRA_PORTS", portA.toLocal8Bit());
    newWindow(true);
    QCOMPARE(child<QComboBox>(program.portBox)->currentText(), portA);
}

void tst_Operator::autoReconnectBringsDataBack()
{
    VirtualSerialLine line;
    QVERIFY2(line.start(true), qPrintable(line.error()));
    child<QAbstractButton>("checkBox_autoReconnect")->click();
    connectTo(line.devicePath());
    QVERIFY(line.write(program.validFrame(1) + program.validFrame(2) + program.validFrame(3)));
    QTRY_COMPARE(counters().frames, 3);

    const QString retrying = QStringLiteral("Переподключение к порту %1 каждую секунду...").arg(line.devicePath());
    const QString back = QStringLiteral("Связь с портом %1 восстановлена").arg(line.devicePath());
    int linesBefore = logLines().size();
    unplug(line);
    QTRY_COMPARE_WITH_TIMEOUT(linesWith(retrying), 1, 5000);
    // Pressed while retrying: a press now is the operator's disconnect.
    QVERIFY(button()->isChecked());

    // Three failed retries: no new lines.
    QTest::qWait(3 * AutoReconnect::intervalMs + 200);
    const QStringList afterLoss = logLines().mid(linesBefore);
    QVERIFY2(afterLoss.size() == 2 && afterLoss.at(0).contains(QStringLiteral("потеряна"))
                     && afterLoss.at(1) == retrying,
             qPrintable(afterLoss.join(QStringLiteral(" | "))));

    linesBefore = logLines().size();
    QVERIFY2(line.restart(true), qPrintable(line.error()));
    QTRY_COMPARE_WITH_TIMEOUT(linesWith(back), 1, 2 * AutoReconnect::intervalMs + 1000);
    QVERIFY(button()->isChecked());
    QVERIFY2(window->status()->text().startsWith(QStringLiteral("Подключено")), qPrintable(window->status()->text()));
    QVERIFY(line.write(program.validFrame(4) + program.validFrame(5)));
    QTRY_COMPARE(counters().frames, 5);
    QTest::qWait(AutoReconnect::intervalMs + 200);
    QCOMPARE(logLines().mid(linesBefore), QStringList{back});

    // A second loss within a minute of the return is a link that keeps dropping: the retries back
    // off, said in one line. The operator's disconnect while retrying ends them: the line back
    // finds nobody.
    unplug(line);
    const QString flapping = QStringLiteral("Связь с портом %1 рвётся, обрывов за минуту: 2; переподключение через 2 с")
                                     .arg(line.devicePath());
    QTRY_COMPARE_WITH_TIMEOUT(linesWith(flapping), 1, 5000);
    QCOMPARE(linesWith(retrying), 1);
    button()->click();
    QVERIFY(!button()->isChecked());
    QVERIFY2(line.restart(true), qPrintable(line.error()));
    QTest::qWait(2 * AutoReconnect::intervalMs + 300);
    QCOMPARE(linesWith(back), 1);
    QVERIFY(!button()->isChecked());
    QVERIFY(line.write(program.validFrame(6)));
    QTest::qWait(300);
    QCOMPARE(counters().frames, 5);

    // Unticking the box while retrying gives up too, and the button shows it.
    connectTo(line.devicePath());
    // The disconnect began the count again: a second each.
    unplug(line);
    QTRY_COMPARE_WITH_TIMEOUT(linesWith(retrying), 2, 5000);
    child<QAbstractButton>("checkBox_autoReconnect")->click();
    QVERIFY(!button()->isChecked());
    QVERIFY2(line.restart(true), qPrintable(line.error()));
    QTest::qWait(AutoReconnect::intervalMs + 300);
    QCOMPARE(linesWith(back), 1);
}

void tst_Operator::keysAndHints()
{
    // Every button and check box says what it does.
    const QRegularExpression formButton(QStringLiteral("^(pushButton|toolButton|checkBox|radioButton)_"));
    int buttons = 0;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>(formButton)) {
        QVERIFY2(!b->toolTip().isEmpty(), qPrintable(b->objectName()));
        ++buttons;
    }
    QVERIFY(buttons >= 4);

    // Tab reaches every control and comes round again.
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto *portBox = child<QComboBox>(program.portBox);
    portBox->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(portBox->hasFocus() || portBox->isAncestorOf(QApplication::focusWidget()));
    QStringList reached;
    for (int i = 0; i < 30; ++i) {
        QWidget *w = QApplication::focusWidget();
        while (w && w != window && !w->objectName().contains(QLatin1Char('_')))
            w = w->parentWidget();
        if (w && !reached.contains(w->objectName()))
            reached << w->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    const QStringList controls = QStringList{program.portBox, program.scanButton,       program.connectButton,
                                             program.logBox,  "checkBox_autoReconnect", "textEdit_log"}
            + program.ownControls;
    for (const QString &name : controls)
        QVERIFY2(reached.contains(name), qPrintable(name + QStringLiteral(" not in ") + reached.join(' ')));

    // Ctrl+O connects and disconnects.
    VirtualSerialLine line;
    QVERIFY2(line.start(true), qPrintable(line.error()));
    portBox->setCurrentText(line.devicePath());
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    QTRY_COMPARE(connectedLines(), 1);
    QVERIFY(button()->isChecked());
    QVERIFY(line.write(program.validFrame(1)));
    QTRY_COMPARE(counters().frames, 1);
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(!button()->isChecked());
    QTRY_VERIFY(window->status()->text().startsWith(QStringLiteral("Отключено")));

    // F5 lists a port that came after the start.
    QVERIFY(portBox->findText(QStringLiteral("/tmp/plugged-in-later")) < 0);
    qputenv("VIEWER_EXTRA_PORTS", "/tmp/plugged-in-later");
    QTest::keyClick(window, Qt::Key_F5);
    QCOMPARE(portBox->itemText(0), QStringLiteral("/tmp/plugged-in-later"));

    // Help, About: the program, its version and its line.
    window->actions()->aboutAction()->trigger();
    auto *box = window->findChild<QMessageBox *>(QStringLiteral("aboutBox"));
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    for (const QString &part : {program.title, QStringLiteral("1.0"), QStringLiteral("115200"), program.lineCode})
        QVERIFY2(box->text().contains(part), qPrintable(box->text()));
    box->close();
    QTRY_VERIFY(!window->findChild<QMessageBox *>(QStringLiteral("aboutBox")));
}

QTEST_MAIN(tst_Operator)
#include "tst_operator.moc"

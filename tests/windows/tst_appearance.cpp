// SPDX-License-Identifier: GPL-3.0-or-later
// What the operator sees of the window, through the real window on a real socat line: text readable
// in a dark palette, a status line that keeps the warning and the link state whole, the port box
// locked while connected, old readings marked as old, and one scheme for the names of saved files.
// Built once per program.
#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QtTest>

#include "capture/captureplayer.h"
#include "capture/capturerecorder.h"
#include "linkview/capturecontrols.h"
#include "log/contrast.h"
#include "tools/devsim/deviceframes.h"
#include "mainwindow.h"
#include "linkview/statusline.h"
#include "plot/plotcontrol.h"
#include "tests/support/programundertest.h"
#include "tests/support/virtualserialline.h"

namespace {

const ProgramUnderTest &program = programUnderTest();

const QString byIdName = QStringLiteral("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");

// The contrast between the most common colour of a picture (its background) and the colour that
// stands out most against it (the ink of its text); 1 for a picture of one colour.
double inkContrast(const QImage &picture)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            ++counts[picture.pixel(x, y)];
    }
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = qMax(best, Contrast::ratio(QColor(background), QColor(it.key())));
    return best;
}

QPalette darkPalette()
{
    QPalette p;
    const QColor window(45, 45, 48);
    const QColor base(30, 30, 30);
    const QColor text(230, 230, 230);
    const QColor grey(130, 130, 130);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, disabled ? grey : text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, window);
        p.setColor(group, QPalette::Text, disabled ? grey : text);
        p.setColor(group, QPalette::Button, window);
        p.setColor(group, QPalette::ButtonText, disabled ? grey : text);
        p.setColor(group, QPalette::ToolTipBase, base);
        p.setColor(group, QPalette::ToolTipText, text);
        p.setColor(group, QPalette::Highlight, QColor(42, 130, 218));
        p.setColor(group, QPalette::HighlightedText, Qt::black);
        p.setColor(group, QPalette::BrightText, Qt::red);
        p.setColor(group, QPalette::Light, QColor(70, 70, 74));
        p.setColor(group, QPalette::Midlight, QColor(60, 60, 64));
        p.setColor(group, QPalette::Mid, QColor(40, 40, 42));
        p.setColor(group, QPalette::Dark, QColor(20, 20, 20));
        p.setColor(group, QPalette::Shadow, Qt::black);
    }
    return p;
}

// The part of a translated text before its first argument, e.g. "Connected: ".
QString lead(const char *context, const char *source)
{
    const QString text = QCoreApplication::translate(context, source);
    return text.left(text.indexOf(QLatin1Char('%')));
}

} // namespace

class tst_Appearance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void darkPaletteKeepsTextReadable();
    void statusLineKeepsWhatMatters_data();
    void statusLineKeepsWhatMatters();
    void portBoxLockedWhileConnected();
    void oldReadingsAreMarked_data();
    void oldReadingsAreMarked();
    void savedFilesShareOneNameScheme();

private:
    template<typename T>
    T *child(const QString &name) const
    {
        return window->findChild<T *>(name);
    }
    QAbstractButton *button() const { return child<QAbstractButton>(program.connectButton); }
    void newWindow();
    void connectTo(const QString &port);
    void sendMeasurements(VirtualSerialLine &line, int count);
    QList<QLabel *> statusLabels() const;
    QLabel *statusLabelStartingWith(const QString &start) const;

    QTemporaryDir config;
    MainWindow *window = nullptr;
    QPalette startPalette;
};

void tst_Appearance::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"))
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    // The style a dark desktop theme comes with.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    startPalette = QApplication::palette();
}

void tst_Appearance::init()
{
    QSettings(QStringLiteral("Vandor"), program.name).clear();
}

void tst_Appearance::cleanup()
{
    delete window;
    window = nullptr;
    QApplication::setPalette(startPalette);
    MainWindow::useLanguage(QStringLiteral("ru"));
}

void tst_Appearance::newWindow()
{
    delete window;
    window = new MainWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void tst_Appearance::connectTo(const QString &port)
{
    child<QComboBox>(program.portBox)->setCurrentText(port);
    button()->click();
    QTRY_VERIFY_WITH_TIMEOUT(window->status()->text().contains(port), 10000);
}

void tst_Appearance::sendMeasurements(VirtualSerialLine &line, int count)
{
    const qint64 before = window->status()->shown().frames;
    for (int i = 0; i < count; ++i) {
        QVERIFY(line.write(program.measurement(i)));
        QTest::qWait(30);
    }
    QTRY_VERIFY_WITH_TIMEOUT(window->status()->shown().frames > before, 5000);
}

QList<QLabel *> tst_Appearance::statusLabels() const
{
    QList<QLabel *> shown;
    auto *box = window->statusBar()->findChild<QWidget *>(QStringLiteral("statusFields"));
    if (!box)
        return shown;
    for (QLabel *label : box->findChildren<QLabel *>()) {
        if (label->isVisible() && !label->text().isEmpty())
            shown << label;
    }
    return shown;
}

QLabel *tst_Appearance::statusLabelStartingWith(const QString &start) const
{
    for (QLabel *label : statusLabels()) {
        if (label->text().startsWith(start))
            return label;
    }
    return nullptr;
}

// A dark palette: the log's white lines get dark text, and the table, the readings and every
// field of the status line, the warning included, stand out against what is behind them.
void tst_Appearance::darkPaletteKeepsTextReadable()
{
    QApplication::setPalette(darkPalette());
    newWindow();
    VirtualSerialLine line;
    QVERIFY2(line.start(true), qPrintable(line.error()));
    child<QAbstractButton>(program.logBox)->click();
    connectTo(line.devicePath());
    sendMeasurements(line, 5);
    // The warning after a silence is part of the line to read.
    QTRY_VERIFY_WITH_TIMEOUT(window->status()->warnsNoData(), 5000);
    QTest::qWait(2 * StatusLine::refreshMs);

    const QImage shot = window->grab().toImage();
    QCOMPARE(shot.size(), window->size());
    const auto contrastOf = [&](QWidget *w, const QRect &area) {
        return inkContrast(shot.copy(QRect(w->mapTo(window, area.topLeft()), area.size())));
    };

    auto *log = child<QTextEdit>("textEdit_log");
    QWidget *viewport = log->viewport();
    int lines = 0;
    for (QTextBlock block = log->document()->begin(); block.isValid(); block = block.next()) {
        if (block.text().isEmpty())
            continue;
        // The log is low at the start size: each line is scrolled to the top before it is read.
        log->verticalScrollBar()->setValue(int(log->document()->documentLayout()->blockBoundingRect(block).top()));
        QApplication::processEvents();
        // The stamp at the start of the line, where the line's background sits under its text,
        // not the empty pane beside it.
        QTextCursor from(block);
        QTextCursor to(block);
        to.setPosition(block.position() + qMin(block.length() - 1, 14));
        const QRect start = log->cursorRect(from);
        const QRect end = log->cursorRect(to);
        QVERIFY(end.top() == start.top() && viewport->rect().contains(start) && viewport->rect().contains(end));
        const QRect text(QPoint(start.left() + 1, start.top()), QPoint(end.left() - 1, start.bottom()));
        const double c = inkContrast(viewport->grab().toImage().copy(text));
        QVERIFY2(c >= 4.5, qPrintable(QStringLiteral("%1: %2").arg(block.text()).arg(c)));
        ++lines;
    }
    QVERIFY2(lines >= 3, qPrintable(QString::number(lines)));

    auto *reading = child<QLabel>(program.reading);
    QVERIFY(contrastOf(reading, reading->contentsRect()) >= 4.5);
    if (!program.table.isEmpty()) {
        auto *table = child<QTableWidget>(program.table);
        QVERIFY(!table->item(0, 1)->text().isEmpty());
        for (int column = 0; column < 4; ++column) {
            const QRect cell = table->visualItemRect(table->item(0, column)).adjusted(1, 1, -1, -1);
            const double c = contrastOf(table->viewport(), cell);
            QVERIFY2(c >= 4.5, qPrintable(QStringLiteral("column %1: %2").arg(column).arg(c)));
        }
    }

    const QList<QLabel *> fields = statusLabels();
    QVERIFY(fields.size() >= 3);
    bool warningSeen = false;
    for (QLabel *label : fields) {
        warningSeen = warningSeen || label->text().startsWith(QStringLiteral("Нет данных"));
        const double c = contrastOf(label, label->rect());
        QVERIFY2(c >= 4.5, qPrintable(QStringLiteral("%1: %2").arg(label->text()).arg(c)));
    }
    QVERIFY(warningSeen);
}

void tst_Appearance::statusLineKeepsWhatMatters_data()
{
    QTest::addColumn<QString>("language");
    QTest::addRow("Russian") << QStringLiteral("ru");
    QTest::addRow("English") << QStringLiteral("en");
}

// At the start size, on a by-id port with a recording running: the warning and the link state are
// whole, the port keeps its device part; during the replay of that recording its date and time show.
void tst_Appearance::statusLineKeepsWhatMatters()
{
    QFETCH(QString, language);
    QVERIFY(MainWindow::useLanguage(language));
    newWindow();
    const QSize startSize = window->size();
    QWidget *box = window->statusBar()->findChild<QWidget *>(QStringLiteral("statusFields"));
    QVERIFY(box);

    VirtualSerialLine line;
    QVERIFY2(line.start(true), qPrintable(line.error()));
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("serial/by-id")));
    const QString byId = dir.filePath(QStringLiteral("serial/by-id/") + byIdName);
    QVERIFY(QFile::link(line.devicePath(), byId));
    connectTo(byId);

    const QString recording = QDir(dir.path()).filePath(QStringLiteral("2026_12_13 22_49_34_rx.vcap"));
    window->capture()->recorder()->start(recording);
    QTRY_VERIFY(window->capture()->recorder()->isRecording());
    sendMeasurements(line, 20);
    QTRY_VERIFY_WITH_TIMEOUT(window->status()->warnsNoData(), 5000);
    QTest::qWait(2 * StatusLine::refreshMs);
    QCOMPARE(window->size(), startSize);

    const auto whole = [&](QLabel *label) {
        QVERIFY2(label, qPrintable(window->status()->shownText()));
        QVERIFY2(!label->text().contains(QChar(0x2026)), qPrintable(label->text()));
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
                 qPrintable(label->text()));
        QVERIFY2(label->geometry().left() >= 0 && label->geometry().right() < box->width(), qPrintable(label->text()));
    };
    QLabel *warning = statusLabelStartingWith(lead("StatusLine", "Нет данных %1 с"));
    whole(warning);
    // The port may lose its folder and the middle of its name, but not the adapter's serial number
    // and interface at the end, and only up to what the other fields leave.
    QLabel *state = statusLabelStartingWith(lead("StatusLine", "Подключено: %1"));
    QVERIFY(state);
    QVERIFY2(state->text().endsWith(QStringLiteral("A50285BI-if00-port0")), qPrintable(state->text()));
    QVERIFY2(state->fontMetrics().horizontalAdvance(state->text()) <= state->contentsRect().width(),
             qPrintable(state->text()));
    QVERIFY(state->geometry().right() < box->width());
    QLabel *recordingField = statusLabelStartingWith(lead("CaptureControls", "Запись: %1"));
    whole(recordingField);
    // The labels do not overlap.
    QList<QLabel *> fields = statusLabels();
    std::sort(fields.begin(), fields.end(), [](QLabel *a, QLabel *b) { return a->x() < b->x(); });
    for (int i = 1; i < fields.size(); ++i)
        QVERIFY(fields.at(i)->x() > fields.at(i - 1)->geometry().right());
    // The whole line is still there for the operator who points at it.
    QVERIFY2(box->toolTip().contains(byId), qPrintable(box->toolTip()));

    window->capture()->recorder()->stop();
    QTRY_VERIFY(!window->capture()->recorder()->isRecording());
    button()->click();
    QTRY_VERIFY(!window->status()->text().contains(byIdName));
    window->replay(recording, 1.0);
    QTRY_VERIFY_WITH_TIMEOUT(statusLabelStartingWith(lead("StatusLine", "Воспроизведение %1%: %2")), 5000);
    QLabel *replay = statusLabelStartingWith(lead("StatusLine", "Воспроизведение %1%: %2"));
    whole(replay);
    QVERIFY2(replay->text().contains(QStringLiteral("2026_12_13 22_49_34")), qPrintable(replay->text()));
}

void tst_Appearance::portBoxLockedWhileConnected()
{
    newWindow();
    VirtualSerialLine line;
    QVERIFY2(line.start(true), qPrintable(line.error()));
    auto *box = child<QComboBox>(program.portBox);
    auto *scan = child<QAbstractButton>(program.scanButton);
    QVERIFY(box->isEnabled() && scan->isEnabled());
    connectTo(line.devicePath());
    QVERIFY(!box->isEnabled());
    QVERIFY(!scan->isEnabled());
    QCOMPARE(box->currentText(), line.devicePath());
    button()->click();
    QTRY_VERIFY(box->isEnabled());
    QVERIFY(scan->isEnabled());

    // A port that does not open leaves the box free for another name.
    box->setCurrentText(QStringLiteral("/dev/nonexistent-port-of-the-test"));
    button()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!button()->isChecked(), 5000);
    QTRY_VERIFY(box->isEnabled());
    QVERIFY(scan->isEnabled());

    // A lost line ends the lock too, once the window shows it disconnected.
    connectTo(line.devicePath());
    QVERIFY(!box->isEnabled());
    line.cut();
    QTRY_VERIFY_WITH_TIMEOUT(!button()->isChecked(), 5000);
    QTRY_VERIFY(box->isEnabled());
}

void tst_Appearance::oldReadingsAreMarked_data()
{
    QTest::addColumn<bool>("lost");
    QTest::addRow("operator's disconnect") << false;
    QTest::addRow("lost line") << true;
}

// After the link ends the readings are drawn dimmed and say since when they are old; the next
// frame makes them live again.
void tst_Appearance::oldReadingsAreMarked()
{
    QFETCH(bool, lost);
    newWindow();
    VirtualSerialLine line;
    QVERIFY2(line.start(true), qPrintable(line.error()));
    QList<QWidget *> marked{child<QWidget>(program.reading), child<QWidget>(program.markedWhenOld)};
    const auto dimmed = [](QWidget *w) {
        const QPalette p = w->palette();
        return p.color(QPalette::Active, QPalette::WindowText) == p.color(QPalette::Disabled, QPalette::WindowText)
                && p.color(QPalette::Active, QPalette::Text) == p.color(QPalette::Disabled, QPalette::Text);
    };
    const QStringList tips{marked.at(0)->toolTip(), marked.at(1)->toolTip()};
    const QList<bool> enabled{marked.at(0)->isEnabled(), marked.at(1)->isEnabled()};
    QVERIFY(!dimmed(marked.at(0)));

    // Nothing read yet is nothing old.
    connectTo(line.devicePath());
    button()->click();
    QTRY_VERIFY(!button()->isChecked());
    QTest::qWait(200);
    QVERIFY(!dimmed(marked.at(0)));

    connectTo(line.devicePath());
    sendMeasurements(line, 3);
    const QString lastTime = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    QVERIFY(!dimmed(marked.at(0)) && !dimmed(marked.at(1)));
    if (lost)
        line.cut();
    else
        button()->click();
    for (QWidget *w : marked) {
        QTRY_VERIFY2_WITH_TIMEOUT(dimmed(w), qPrintable(w->objectName()), 5000);
        QVERIFY2(
                w->toolTip().contains(lastTime)
                        || w->toolTip().contains(QTime::currentTime().addSecs(-1).toString(QStringLiteral("HH:mm:ss"))),
                qPrintable(w->toolTip()));
    }
    // Dimmed is not disabled: the table still scrolls and its cells can be copied.
    QCOMPARE((QList<bool>{marked.at(0)->isEnabled(), marked.at(1)->isEnabled()}), enabled);

    if (lost) {
        QTRY_VERIFY_WITH_TIMEOUT(!button()->isChecked(), 5000);
        QVERIFY(line.restart(true));
    }
    QTRY_VERIFY(child<QComboBox>(program.portBox)->isEnabled());
    connectTo(line.devicePath());
    // Connected again, but what is shown is still the old data until a frame comes.
    QVERIFY(dimmed(marked.at(0)));
    sendMeasurements(line, 1);
    for (int i = 0; i < marked.size(); ++i) {
        QTRY_VERIFY(!dimmed(marked.at(i)));
        QCOMPARE(marked.at(i)->toolTip(), tips.at(i));
    }
}

// Recordings, CSV tables and pictures are suggested under the graph files' date and time with
// their kind after it.
void tst_Appearance::savedFilesShareOneNameScheme()
{
    newWindow();
    QStringList suggested;
    // The dialog runs its own loop; the name it offers is read there and the dialog closed.
    const auto readDialog = [&] {
        QTimer::singleShot(50, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            suggested << QFileInfo(dialog->selectedFiles().value(0)).fileName();
            dialog->reject();
        });
    };
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);

    readDialog();
    window->capture()->chooseRecording();
    readDialog();
    window->plotControls()->savePictureAs();
    // The CSV export is in the plot's menu.
    QTimer::singleShot(50, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QAction *csv = nullptr;
        for (QAction *a : menu->actions()) {
            if (a->text().startsWith(QStringLiteral("Экспорт CSV")))
                csv = a;
        }
        QVERIFY(csv);
        menu->close();
        readDialog();
        csv->trigger();
    });
    auto *plot = child<QWidget>(program.plot);
    emit plot->customContextMenuRequested(QPoint(20, 20));
    QTRY_COMPARE(suggested.size(), 3);

    const QRegularExpression scheme(QStringLiteral("^(\\d{4}_\\d\\d_\\d\\d \\d\\d_\\d\\d_\\d\\d)_(.+)$"));
    QStringList kinds;
    for (const QString &name : suggested) {
        const QRegularExpressionMatch m = scheme.match(name);
        QVERIFY2(m.hasMatch(), qPrintable(name));
        const QDateTime at = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy_MM_dd HH_mm_ss"));
        QVERIFY2(at.isValid() && at >= before.addSecs(-1) && at <= QDateTime::currentDateTime(), qPrintable(name));
        kinds << m.captured(2);
    }
    QCOMPARE(kinds, (QStringList{QStringLiteral("rx.vcap"), QStringLiteral("plot.png"), program.csvKind}));
}

QTEST_MAIN(tst_Appearance)
#include "tst_appearance.moc"

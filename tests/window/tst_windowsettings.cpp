// SPDX-License-Identifier: GPL-3.0-or-later
// Remembered settings with real files: a file that is not a plain file of ours is left alone, a
// failed save is told once, a remembered geometry stays on the screen.
#include <QCheckBox>
#include <QComboBox>
#include <QMainWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/smalldisk.h"
#include "window/windowsettings.h"

namespace {

// The pieces a window hands its settings.
struct Window
{
    // The splitter belongs to the window and the two inputs to the splitter, so Qt deletes them
    // together with the window member.
    Window()
    {
        splitter = new QSplitter(&window);
        ports = new QComboBox(splitter);
        // The first entry, /dev/ttyS0, becomes current by itself. A test that finds /dev/ttyUSB0
        // shown therefore knows it was restored.
        ports->addItems({"/dev/ttyS0", "/dev/ttyUSB0"});
        box = new QCheckBox(splitter);
        // The name serves as the key of the box: notAPlainFileIsLeftAlone() writes a file with
        // checkBox_test=true under it.
        box->setObjectName(QStringLiteral("checkBox_test"));
        window.setCentralWidget(splitter);
        settings = new WindowSettings(&window, QStringLiteral("tst_windowsettings"), ports, splitter, {box});
    }
    QMainWindow window;
    QSplitter *splitter = nullptr;
    QComboBox *ports = nullptr;
    QCheckBox *box = nullptr;
    WindowSettings *settings = nullptr;
};

// A file that cannot be opened gives empty bytes, the same as an empty file.
QByteArray contents(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The type bits of the name itself: lstat() does not follow a link, so a link is told from the
// file it points to. 0 means that nothing is there.
mode_t kindOf(const QString &name)
{
    struct stat info;
    return ::lstat(QFile::encodeName(name).constData(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

} // namespace

class tst_WindowSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void savedAndRestored();
    void notAPlainFileIsLeftAlone_data();
    void notAPlainFileIsLeftAlone();
    void unusableFileIsSetAside_data();
    void unusableFileIsSetAside();
    void failedSaveIsToldOnce_data();
    void failedSaveIsToldOnce();
    void failedSaveAtExitGoesToStandardError();
    void geometryStaysOnTheScreen();
    void rememberedPortComesBack_data();
    void rememberedPortComesBack();

private:
    // Where the settings are expected under the XDG_CONFIG_HOME that init() sets;
    // savedAndRestored() checks that WindowSettings names the same path.
    QString settingsFile() const { return config->filePath(QStringLiteral("Vandor/tst_windowsettings.conf")); }

    // Replaced before each test and data row; the reset deletes the folder before it, with all
    // that a test left there.
    QScopedPointer<QTemporaryDir> config;
};

// Must run before a Window is made, so that its settings land in the temporary folder and not in
// the user's own. The Vandor folder is made here because several tests put their own file in it
// before any settings are saved.
void tst_WindowSettings::init()
{
    config.reset(new QTemporaryDir);
    QVERIFY(config->isValid());
    qputenv("XDG_CONFIG_HOME", config->path().toLocal8Bit());
    QVERIFY(QDir(config->path()).mkpath(QStringLiteral("Vandor")));
}

// Three windows one after another on the same file: the first saves a checked box and a port, the
// second restores and saves with no port, the third must still get both. Each of the first two is
// gone before the next is made.
void tst_WindowSettings::savedAndRestored()
{
    {
        Window w;
        QCOMPARE(w.settings->fileName(), settingsFile());
        w.box->click();
        QVERIFY(w.settings->save(QStringLiteral("/dev/ttyUSB0"), false));
    }
    QCOMPARE(kindOf(settingsFile()), mode_t(S_IFREG));
    {
        // A save without a port keeps the remembered one.
        Window w;
        w.settings->restore();
        QVERIFY(w.box->isChecked());
        QVERIFY(w.settings->save(QString(), false));
    }
    Window w;
    QSignalSpy lines(w.settings, &WindowSettings::logLine);
    QVERIFY(lines.isValid());
    w.settings->restore();
    QVERIFY(w.box->isChecked());
    QCOMPARE(w.ports->currentText(), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(lines.count(), 0);
    // Hidden files are listed too, so a temporary or lock file left beside the settings would fail
    // the test.
    QCOMPARE(QDir(config->filePath(QStringLiteral("Vandor"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{"tst_windowsettings.conf"});
}

// The kind picks what is put at the settings path, the reason is a piece of the log line expected
// for it. Both links expect the same reason, whether or not their target exists.
void tst_WindowSettings::notAPlainFileIsLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::addRow("link to a plain file") << "link"
                                          << "ссылка";
    QTest::addRow("link to nothing") << "dangling"
                                     << "ссылка";
    QTest::addRow("FIFO") << "fifo"
                          << "не обычный файл";
    QTest::addRow("folder") << "folder"
                            << "не обычный файл";
    QTest::addRow("oversized junk") << "oversized"
                                    << "больше 1048576 байт";
}

// Read, a link would be followed and a FIFO would block the start; written, the link's target
// (a device node, as root) would be replaced by a text file.
void tst_WindowSettings::notAPlainFileIsLeftAlone()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString name = settingsFile();
    const QString target = config->filePath(QStringLiteral("target"));
    // Valid settings that would check the box: if restore() followed the link, the box would show
    // it.
    const QByteArray targetBytes = "[checkBoxes]\ncheckBox_test=true\n";
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(targetBytes);
    }
    if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(target, name));
    else if (kind == QLatin1String("dangling"))
        QVERIFY(QFile::link(config->filePath(QStringLiteral("missing")), name));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(name));
    else {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte over the limit, 1048577 bytes, the smallest size that must be refused.
        QVERIFY(file.resize(WindowSettings::maxFileBytes + 1));
    }
    const mode_t before = kindOf(name);
    // Only the oversized file is read here: opening the FIFO for reading would block the test, as
    // nothing writes to it.
    const QByteArray bytesBefore = kind == QLatin1String("oversized") ? contents(name) : QByteArray();

    Window w;
    QSignalSpy lines(w.settings, &WindowSettings::logLine);
    QVERIFY(lines.isValid());
    w.settings->restore();
    QCOMPARE(lines.count(), 1);
    const QString line = lines.at(0).at(0).toString();
    QVERIFY2(line.contains(name) && line.contains(reason), qPrintable(line));
    QVERIFY(!w.box->isChecked());

    // The box now differs from what was restored, so there is a change the refused save could have
    // written.
    w.box->click();
    QVERIFY(!w.settings->save(QStringLiteral("/dev/ttyS0"), false));
    // Still the line from restore(): the refused save adds no second one.
    QCOMPARE(lines.count(), 1);
    // The same type as before shows that no plain file was put in place of the link, FIFO or
    // folder.
    QCOMPARE(kindOf(name), before);
    QCOMPARE(contents(target), targetBytes);
    if (kind == QLatin1String("oversized"))
        QVERIFY(contents(name) == bytesBefore);
    // Writing through the dangling link would have created this file.
    QVERIFY(!QFile::exists(config->filePath(QStringLiteral("missing"))));
}

// toldAtStart says whether restore() already reports the file. If not, the report has to come from
// save().
void tst_WindowSettings::unusableFileIsSetAside_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("toldAtStart");
    QTest::addColumn<QString>("reason");
    // Bytes no settings file holds: a stray bracket and binary noise.
    QByteArray garbage;
    // A fixed seed and arithmetic that wraps at 32 bits give the same bytes on every run, so a
    // failure can be repeated. The top byte is taken because the low bits of such a generator
    // repeat soon.
    quint32 x = 12345;
    while (garbage.size() < 4096) {
        x = x * 1103515245u + 12345u;
        garbage.append(char(x >> 24));
    }
    QTest::addRow("4 KB of garbage, no group") << garbage << true << "не читается";
    // With the bracket the same noise begins like a group header, which gives the parser another
    // way to fail.
    garbage.prepend("[");
    QTest::addRow("4 KB of garbage") << garbage << true << "не читается";
    // Readable, but ours added to it would pass the limit the next start holds it to.
    const QByteArray head = "[other]\nkey=";
    // The head takes 12 bytes and the newline 1, so 1048563 letters fill the file to exactly
    // 1048576: still allowed to be read, with no room for anything more.
    const QByteArray full = head + QByteArray(int(WindowSettings::maxFileBytes) - head.size() - 1, 'a') + '\n';
    QTest::addRow("exactly 1 MiB") << full << false << "больше 1048576 байт";
}

// The operator's settings are kept from then on: what was there is renamed out of the way with a
// stamp (nothing is lost), one line in the window says so, and the file written reads next time.
void tst_WindowSettings::unusableFileIsSetAside()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, toldAtStart);
    QFETCH(QString, reason);
    // A larger file would be left alone instead of set aside, which is the other test's case.
    QCOMPARE(qint64(bytes.size()) <= WindowSettings::maxFileBytes, true);
    {
        QFile file(settingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }
    {
        Window w;
        QSignalSpy lines(w.settings, &WindowSettings::logLine);
        QVERIFY(lines.isValid());
        w.settings->restore();
        QCOMPARE(lines.count(), toldAtStart ? 1 : 0);
        w.box->click();
        QVERIFY(w.settings->save(QStringLiteral("/dev/ttyUSB0"), false));
        // One line in every row: garbage told at the start is not told again by the save, and the
        // full file is told now for the first time.
        QCOMPARE(lines.count(), 1);
        const QString line = lines.at(0).at(0).toString();
        QVERIFY2(line.contains(settingsFile()) && line.contains(reason), qPrintable(line));
        const QStringList aside = QDir(config->filePath(QStringLiteral("Vandor")))
                                          .entryList({QStringLiteral("tst_windowsettings.conf.unreadable-*")});
        // The asterisk in the pattern stands for the stamp. Exactly one match means the file was
        // set aside once, not at the start and again at the save.
        QCOMPARE(aside.size(), 1);
        QVERIFY2(line.contains(aside.first()), qPrintable(line));
        QVERIFY(contents(config->filePath(QStringLiteral("Vandor/") + aside.first())) == bytes);
    }
    // Above this size the next restore() would refuse the file just written.
    QVERIFY(QFileInfo(settingsFile()).size() <= WindowSettings::maxFileBytes);
    Window w;
    QSignalSpy lines(w.settings, &WindowSettings::logLine);
    QVERIFY(lines.isValid());
    w.settings->restore();
    QCOMPARE(lines.count(), 0);
    QVERIFY(w.box->isChecked());
    QCOMPARE(w.ports->currentText(), QStringLiteral("/dev/ttyUSB0"));
}

void tst_WindowSettings::failedSaveIsToldOnce_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addRow("full disk") << false;
    QTest::addRow("read-only disk") << true;
}

void tst_WindowSettings::failedSaveIsToldOnce()
{
    QFETCH(bool, readOnly);
    // The folder is on the small disk; the filler leaves less room than the settings take (a
    // read-only disk has room).
    SmallDisk small(readOnly ? 1 << 20 : 0);
    QVERIFY2(small.isValid(), qPrintable(small.error()));
    // Takes the place of the folder from init(), so the save meets the small disk.
    qputenv("XDG_CONFIG_HOME", small.path().toLocal8Bit());
    // Made before the disk turns read-only, as it could not be made afterwards.
    QVERIFY(QDir(small.path()).mkdir(QStringLiteral("Vandor")));
    if (readOnly && !small.makeReadOnly())
        QSKIP("root without a file system of its own writes into any folder");
    // Under the size limit the private copy of the settings is refused first, in the program's words.
    const QString reason = readOnly ? small.readOnlyReason()
            : small.isFileSystem()  ? small.reason()
                                    : QStringLiteral("временный файл не записывается");

    Window w;
    QSignalSpy lines(w.settings, &WindowSettings::logLine);
    QVERIFY(lines.isValid());
    w.settings->restore();
    // A settings file that does not exist yet is no reason for a log line.
    QCOMPARE(lines.count(), 0);
    QVERIFY(!w.settings->save(QStringLiteral("/dev/ttyS0"), false));
    // The second failure has the same cause, so the count below must stay at one.
    QVERIFY(!w.settings->save(QStringLiteral("/dev/ttyS0"), false));
    QCOMPARE(lines.count(), 1);
    const QString line = lines.at(0).at(0).toString();
    QVERIFY2(line.contains(w.settings->fileName()), qPrintable(line));
    QVERIFY2(line.contains(reason), qPrintable(line));
    // A failed save leaves nothing behind, neither a partial settings file nor a temporary one.
    QCOMPARE(QDir(small.path() + QStringLiteral("/Vandor")).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// At exit the log pane is going away: the one line goes to standard error.
void tst_WindowSettings::failedSaveAtExitGoesToStandardError()
{
    SmallDisk small(0);
    QVERIFY2(small.isValid(), qPrintable(small.error()));
    qputenv("XDG_CONFIG_HOME", small.path().toLocal8Bit());
    QVERIFY(QDir(small.path()).mkdir(QStringLiteral("Vandor")));
    Window w;
    QSignalSpy lines(w.settings, &WindowSettings::logLine);
    QVERIFY(lines.isValid());
    w.settings->restore();

    // Through a pipe, not a file: the small disk's size limit would refuse a file.
    int captured[2];
    QVERIFY(::pipe(captured) == 0);
    // Whatever is still buffered goes to the real standard error and not into the captured text.
    std::fflush(stderr);
    // Kept to put the real standard error back after the save.
    const int saved = ::dup(STDERR_FILENO);
    QVERIFY(::dup2(captured[1], STDERR_FILENO) >= 0);
    ::close(captured[1]);
    // Without the second argument the failure goes to standard error; the other tests pass false
    // to get it as a logLine signal.
    const bool ok = w.settings->save(QStringLiteral("/dev/ttyS0"));
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // Checked only after standard error is back: a failed QVERIFY returns at once and would leave
    // it on the pipe.
    QVERIFY(!ok);
    QCOMPARE(lines.count(), 0);
    QByteArray bytes;
    char buffer[4096];
    // Ends when read() returns 0, which needs every write end closed: one was closed after dup2(),
    // the other when standard error was put back. With one still open the loop would wait forever.
    for (ssize_t n; (n = ::read(captured[0], buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, int(n));
    ::close(captured[0]);
    const QString text = QString::fromLocal8Bit(bytes);
    // The whole text is compared, so a second line or any other output would fail too.
    QCOMPARE(text,
             QStringLiteral("Настройки не сохранены: %1: %2\n")
                     .arg(w.settings->fileName(),
                          small.isFileSystem() ? small.reason() : QStringLiteral("временный файл не записывается")));
}

// A geometry remembered from a larger screen (or edited) would make a window of gigabytes.
void tst_WindowSettings::rememberedPortComesBack_data()
{
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QString>("shown");
    QTest::addRow("listed port") << "/dev/ttyUSB0"
                                 << "/dev/ttyUSB0";
    // A server address is never among the listed ports, yet it must come back as it was saved.
    QTest::addRow("serial server") << "tcp://bench-pi.local:3333"
                                   << "tcp://bench-pi.local:3333";
    QTest::addRow("rfc2217 server") << "rfc2217://10.0.0.7:2217"
                                    << "rfc2217://10.0.0.7:2217";
    // A device path that is not in the list is dropped, and the box stays on its first entry.
    QTest::addRow("adapter that is gone") << "/dev/ttyACM9"
                                          << "/dev/ttyS0";
}

void tst_WindowSettings::rememberedPortComesBack()
{
    QFETCH(QString, remembered);
    QFETCH(QString, shown);
    {
        Window w;
        // The port comes from the argument and not from the box, so any text can be remembered
        // here.
        QVERIFY(w.settings->save(remembered, false));
    }
    Window w;
    w.settings->restore();
    QCOMPARE(w.ports->currentText(), shown);
    // The missing adapter must not be added to the list either, where it could be picked.
    QCOMPARE(w.ports->findText(QStringLiteral("/dev/ttyACM9")), -1);
}

// The first window saves a position and size far beyond a usual screen, and the second must fit
// the available area after restore().
void tst_WindowSettings::geometryStaysOnTheScreen()
{
    {
        Window w;
        w.window.setGeometry(40000, 40000, 99999, 99999);
        QVERIFY(w.settings->save(QString(), false));
    }
    Window w;
    w.settings->restore();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(available.contains(w.window.frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(w.window.x())
                                .arg(w.window.y())
                                .arg(w.window.width())
                                .arg(w.window.height())));
    // The window system may add a frame or move the window when it is shown, so the check is
    // repeated then, with time for the geometry to settle.
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QTRY_VERIFY(available.contains(w.window.frameGeometry()));
}

// Widgets need a full QApplication, so this test cannot use the guiless main.
QTEST_MAIN(tst_WindowSettings)
#include "tst_windowsettings.moc"

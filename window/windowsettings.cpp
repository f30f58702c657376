// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/windowsettings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/atomicfile.h"
#include "files/fileclaim.h"
#include "serial/linkaddress.h"
#include "serial/logline.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

const QString geometryKey = QStringLiteral("window/geometry");
const QString splitterKey = QStringLiteral("window/splitter");
const QString portKey = QStringLiteral("link/port");

QString checkBoxKey(const QCheckBox *box)
{
    return QStringLiteral("checkBoxes/") + box->objectName();
}

QString actionKey(const QAction *action)
{
    return QStringLiteral("actions/") + action->objectName();
}

// QSettings reads and writes its file by name, which would follow a link, block on a FIFO and
// replace a device node. It works here on a private copy; the real file is only read as bytes
// after a look at what it is, and replaced whole.
class SettingsCopy
{
public:
    explicit SettingsCopy(const QByteArray &bytes)
    {
        if (!folder.isValid())
            return;
        name = folder.filePath(QStringLiteral("settings.conf"));
        QFile file(name);
        ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    bool isValid() const { return ok; }
    QString fileName() const { return name; }
    QByteArray bytes() const
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir folder;
    QString name;
    bool ok = false;
};

} // namespace

WindowSettings::WindowSettings(QMainWindow *window, const QString &application, QComboBox *portBox, QSplitter *splitter,
                               const QList<QCheckBox *> &checkBoxes)
    : QObject(window)
    , window(window)
    , application(application)
    , portBox(portBox)
    , splitter(splitter)
    , checkBoxes(checkBoxes)
{
}

QString WindowSettings::fileName() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
            + QLatin1String(organisation) + QLatin1Char('/') + application + QStringLiteral(".conf");
}

QString WindowSettings::refusal() const
{
    const QString name = fileName();
#ifdef Q_OS_UNIX
    // lstat: the name itself, not what a link points at; and no open, which blocks on a FIFO.
    struct stat info;
    if (::lstat(QFile::encodeName(name).constData(), &info) != 0)
        return QString();
    if (S_ISLNK(info.st_mode))
        return tr("это ссылка");
    if (!S_ISREG(info.st_mode))
        return tr("это не обычный файл");
    if (info.st_size > maxFileBytes)
        return tr("файл больше %1 байт").arg(maxFileBytes);
#else
    const QFileInfo info(name);
    if (!info.exists() && !info.isSymLink())
        return QString();
    if (info.isSymLink())
        return tr("это ссылка");
    if (!info.isFile())
        return tr("это не обычный файл");
    if (info.size() > maxFileBytes)
        return tr("файл больше %1 байт").arg(maxFileBytes);
#endif
    return QString();
}

void WindowSettings::tell(const QString &line, bool atExit)
{
    if (!atExit) {
        emit logLine(line);
        return;
    }
    const QByteArray bytes = (LogLine::printable(line) + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void WindowSettings::restore()
{
    const QString why = refusal();
    if (!why.isEmpty()) {
        leftAlone = true;
        tell(tr("Настройки не читаются и не сохраняются: %1: %2").arg(QDir::toNativeSeparators(fileName()), why),
             false);
        return;
    }
    QFile file(fileName());
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.read(maxFileBytes) : QByteArray();
    const SettingsCopy copy(bytes);
    if (!copy.isValid())
        return;
    const QSettings settings(copy.fileName(), QSettings::IniFormat);
    // QSettings parses a group only when one of its keys is asked for; noise outside our groups
    // would otherwise be found only by the save at exit, when the window can no longer say so.
    settings.allKeys();
    if (settings.status() != QSettings::NoError) {
        setAside(tr("файл не читается"), false);
        return;
    }
    window->restoreGeometry(settings.value(geometryKey).toByteArray());
    keepOnScreen();
    // A splitter shares out a restored state by the sizes it has then, so the state goes back
    // only once the shown window has its own size.
    splitterState = settings.value(splitterKey).toByteArray();
    if (window->isVisible())
        splitter->restoreState(splitterState);
    else
        window->installEventFilter(this);
    for (QCheckBox *box : qAsConst(checkBoxes)) {
        const QVariant checked = settings.value(checkBoxKey(box));
        if (checked.isValid() && checked.toBool() != box->isChecked())
            box->click();
    }
    for (QAction *action : qAsConst(actions)) {
        const QVariant checked = settings.value(actionKey(action));
        if (checked.isValid())
            action->setChecked(checked.toBool());
    }
    const QString port = settings.value(portKey).toString();
    int index = portBox->findText(port);
    // A server's address is never among the listed ports; a serial port that is gone stays gone.
    if (index < 0 && LinkAddress::isNetwork(port)) {
        portBox->addItem(port);
        index = portBox->count() - 1;
    }
    if (index >= 0)
        portBox->setCurrentIndex(index);
}

bool WindowSettings::setAside(const QString &why, bool atExit)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString reason;
    for (int n = 1; n < 100; ++n) {
        const QString aside = fileName() + QStringLiteral(".unreadable-") + stamp
                + (n > 1 ? QStringLiteral("-%1").arg(n) : QString());
        // Renamed only onto a free name: an earlier file set aside stays.
        if (FileClaim(aside).renameInto(fileName(), &reason)) {
            tell(tr("Настройки отложены: %1: %2; они сохранены как %3, новые пишутся заново")
                         .arg(QDir::toNativeSeparators(fileName()), why, QDir::toNativeSeparators(aside)),
                 atExit);
            return true;
        }
        if (QFileInfo::exists(aside) || QFileInfo(aside).isSymLink())
            continue;
        break;
    }
    tell(tr("Настройки не отложены: %1: %2").arg(QDir::toNativeSeparators(fileName()), reason), atExit);
    saveFailed = true;
    leftAlone = true;
    return false;
}

void WindowSettings::rememberAction(QAction *action)
{
    actions.append(action);
}

void WindowSettings::keepOnScreen()
{
    QScreen *screen = QGuiApplication::screenAt(window->geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // A remembered size larger than the screen would make a window of gigabytes.
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    const QSize room = (available.size() - frame).expandedTo(window->minimumSize());
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(window->size().boundedTo(room));
    QRect placed = window->frameGeometry();
    placed.moveRight(qMin(placed.right(), available.right()));
    placed.moveBottom(qMin(placed.bottom(), available.bottom()));
    placed.moveLeft(qMax(placed.left(), available.left()));
    placed.moveTop(qMax(placed.top(), available.top()));
    if (placed.topLeft() != window->frameGeometry().topLeft())
        window->move(placed.topLeft());
}

bool WindowSettings::save(const QString &lastPort, bool atExit)
{
    if (leftAlone)
        return false;
    const auto failed = [&](const QString &why) {
        if (!saveFailed)
            tell(tr("Настройки не сохранены: %1: %2").arg(QDir::toNativeSeparators(fileName()), why), atExit);
        saveFailed = true;
        return false;
    };
    const QString why = refusal();
    if (!why.isEmpty())
        return failed(why);
    // What is there stays, a port not given this time among it.
    QFile old(fileName());
    const QByteArray oldBytes = old.open(QIODevice::ReadOnly) ? old.read(maxFileBytes) : QByteArray();
    old.close();
    const auto written = [&](const QByteArray &start, QByteArray *bytes) {
        const SettingsCopy copy(start);
        if (!copy.isValid())
            return false;
        {
            QSettings settings(copy.fileName(), QSettings::IniFormat);
            if (settings.status() != QSettings::NoError)
                return false;
            settings.setValue(geometryKey, window->saveGeometry());
            settings.setValue(splitterKey, splitter->saveState());
            for (const QCheckBox *box : qAsConst(checkBoxes))
                settings.setValue(checkBoxKey(box), box->isChecked());
            for (const QAction *action : qAsConst(actions))
                settings.setValue(actionKey(action), action->isChecked());
            if (!lastPort.isEmpty())
                settings.setValue(portKey, lastPort);
            settings.sync();
            if (settings.status() != QSettings::NoError)
                return false;
        }
        *bytes = copy.bytes();
        return true;
    };
    QByteArray bytes;
    if (!written(oldBytes, &bytes) || bytes.size() > maxFileBytes) {
        // What is there cannot be kept with ours (unreadable, or too large with them): it is
        // set aside, and ours are written alone. The file written is never one the next start
        // would refuse.
        if (!oldBytes.isEmpty()
            && !setAside(bytes.size() > maxFileBytes
                                 ? tr("с новыми настройками файл стал бы больше %1 байт").arg(maxFileBytes)
                                 : tr("файл не читается"),
                         atExit))
            return failed(tr("старый файл не откладывается"));
        if (!written(QByteArray(), &bytes))
            return failed(tr("временный файл не записывается"));
        if (bytes.size() > maxFileBytes)
            return failed(tr("файл больше %1 байт").arg(maxFileBytes));
    }
    QString error;
    errno = 0;
    if (!QDir().mkpath(QFileInfo(fileName()).absolutePath())) {
        const int code = errno;
        return failed(code ? QString::fromLocal8Bit(std::strerror(code)) : tr("папка не создаётся"));
    }
    if (!AtomicFile::save(fileName(), bytes, &error))
        return failed(error);
    return true;
}

bool WindowSettings::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window && event->type() == QEvent::Show) {
        window->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            // The frame is known only now.
            keepOnScreen();
            if (!splitterState.isEmpty())
                splitter->restoreState(splitterState);
        });
    }
    return false;
}

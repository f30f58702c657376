/*
 * Keeps a main window's geometry, splitter, check boxes and last port in QSettings between runs.
 * restore() applies the stored values, leaving the splitter to eventFilter() if the window is not
 * yet visible, and save() writes the same keys.
 */
#include "windowsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QMainWindow>
#include <QSettings>
#include <QSplitter>
#include <QTimer>

namespace {

const QString geometryKey = QStringLiteral("window/geometry");
const QString splitterKey = QStringLiteral("window/splitter");
const QString portKey = QStringLiteral("link/port");

// The object name is part of the key, so each box needs a name of its own, and renaming one loses
// its stored state.
QString checkBoxKey(const QCheckBox *box)
{
    return QStringLiteral("checkBoxes/") + box->objectName();
}

} // namespace

WindowSettings::WindowSettings(QMainWindow *window, const QString &application, QComboBox *portBox,
                               QSplitter *splitter, const QList<QCheckBox *> &checkBoxes)
    : QObject(window)
    , window(window)
    , application(application)
    , portBox(portBox)
    , splitter(splitter)
    , checkBoxes(checkBoxes)
{
}

void WindowSettings::restore()
{
    const QSettings settings(QString::fromLatin1(organisation), application);
    window->restoreGeometry(settings.value(geometryKey).toByteArray());
    // A splitter shares out a restored state by the sizes it has then, so the state goes back
    // only once the shown window has its own size.
    splitterState = settings.value(splitterKey).toByteArray();
    if (window->isVisible())
        splitter->restoreState(splitterState);
    else if (!splitterState.isEmpty())
        window->installEventFilter(this);
    for (QCheckBox *box : qAsConst(checkBoxes)) {
        // Without a stored value the box keeps its default. click() also emits clicked(), so the
        // program reacts as it does to the operator; a disabled box ignores it.
        const QVariant checked = settings.value(checkBoxKey(box));
        if (checked.isValid() && checked.toBool() != box->isChecked())
            box->click();
    }
    // The port box has to be filled before this; a stored port that is not listed leaves the
    // selection alone.
    const int index = portBox->findText(settings.value(portKey).toString());
    if (index >= 0)
        portBox->setCurrentIndex(index);
}

void WindowSettings::save(const QString &lastPort)
{
    QSettings settings(QString::fromLatin1(organisation), application);
    settings.setValue(geometryKey, window->saveGeometry());
    settings.setValue(splitterKey, splitter->saveState());
    for (const QCheckBox *box : qAsConst(checkBoxes))
        settings.setValue(checkBoxKey(box), box->isChecked());
    // Without a port name the one stored earlier stays.
    if (!lastPort.isEmpty())
        settings.setValue(portKey, lastPort);
}

bool WindowSettings::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window && event->type() == QEvent::Show) {
        // Only the first show restores; a later one would undo the operator's own moves of the
        // splitter.
        window->removeEventFilter(this);
        // Put off to the event loop, so that the show is handled first; with this object as
        // context, the call is dropped if it is destroyed before then.
        QTimer::singleShot(0, this, [this] { splitter->restoreState(splitterState); });
    }
    return false;
}

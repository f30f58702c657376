#include "windowsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMainWindow>
#include <QSettings>
#include <QSplitter>

namespace {

const QString geometryKey = QStringLiteral("window/geometry");
const QString splitterKey = QStringLiteral("window/splitter");
const QString portKey = QStringLiteral("link/port");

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
    splitter->restoreState(settings.value(splitterKey).toByteArray());
    for (QCheckBox *box : qAsConst(checkBoxes)) {
        const QVariant checked = settings.value(checkBoxKey(box));
        if (checked.isValid() && checked.toBool() != box->isChecked())
            box->click();
    }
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
    if (!lastPort.isEmpty())
        settings.setValue(portKey, lastPort);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/screenfit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <QWindow>

ScreenFit::ScreenFit(QMainWindow *window)
    : QObject(window)
    , window(window)
    , designedMinimum(window->minimumSize())
{
    window->installEventFilter(this);
}

ScreenFit *ScreenFit::install(QMainWindow *window)
{
    auto *fit = new ScreenFit(window);
    fit->apply();
    return fit;
}

QSize ScreenFit::room() const
{
    QScreen *screen = window->windowHandle() ? window->windowHandle()->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::screenAt(window->geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The frame is known once shown; a window manager's title bar is not part of the window.
    const QSize frame = shown ? window->frameGeometry().size() - window->geometry().size() : QSize();
    return screen->availableGeometry().size() - frame;
}

bool ScreenFit::shrinkMinimums(Qt::Orientation orientation, int limit)
{
    const auto along = [orientation](const QSize &size) {
        return orientation == Qt::Vertical ? size.height() : size.width();
    };
    for (int round = 0; round < 8; ++round) {
        window->layout()->activate();
        const int needed = along(window->minimumSizeHint());
        if (needed <= limit)
            return true;
        // The widgets whose minimum the form set above what they need themselves give way, the
        // largest first, each down to its own need.
        QWidget *largest = nullptr;
        int spare = 0;
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            if (!widget->isVisibleTo(window))
                continue;
            const int set = along(widget->minimumSize());
            const int own = qMax(along(widget->minimumSizeHint()), 0);
            if (set - own > spare) {
                spare = set - own;
                largest = widget;
            }
        }
        if (!largest)
            return false;
        const int cut = qMin(spare, needed - limit);
        QSize minimum = largest->minimumSize();
        if (orientation == Qt::Vertical)
            minimum.setHeight(minimum.height() - cut);
        else
            minimum.setWidth(minimum.width() - cut);
        largest->setMinimumSize(minimum);
        // The widgets around it take their new minimums from their layouts only when asked.
        for (QWidget *up = largest; up && up != window; up = up->parentWidget())
            up->updateGeometry();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    return along(window->minimumSizeHint()) <= limit;
}

void ScreenFit::apply()
{
    // Drawn into memory, a window has no screen to fit: the nominal 800x600 of these platforms
    // would only cut it below the size it is laid out for.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return;
    const QSize space = room();
    const QSize minimum = designedMinimum.boundedTo(space);
    if (window->minimumSize() != minimum)
        window->setMinimumSize(minimum);
    // Before the window is shown its layouts do not know their sizes yet.
    if (shown && window->layout()) {
        shrinkMinimums(Qt::Vertical, space.height());
        shrinkMinimums(Qt::Horizontal, space.width());
    }
    const QSize fitting = window->size().boundedTo(space).expandedTo(window->minimumSize());
    if (fitting != window->size())
        window->resize(fitting);
}

bool ScreenFit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != window)
        return false;
    if (event->type() == QEvent::Show && !shown) {
        // The window and its frame are known only once it is on the screen.
        QTimer::singleShot(0, this, [this] {
            shown = true;
            apply();
            if (QWindow *handle = window->windowHandle())
                connect(handle, &QWindow::screenChanged, this, &ScreenFit::apply, Qt::UniqueConnection);
        });
    }
    return false;
}

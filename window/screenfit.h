// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SCREENFIT_H
#define SCREENFIT_H

#include <QObject>
#include <QSize>

class QMainWindow;
class QWidget;

// Keeps a window within a small screen (a laptop at 200 % is 960x540): its minimum size never
// exceeds the screen's available area, the widgets the form gives a large minimum give up what is
// needed, and a start size that does not fit is cut to the screen. Where the start size fits,
// nothing changes. Applied when the window is made, when it is first shown and whenever it changes
// screens; a minimum given up stays given up for the run.
class ScreenFit : public QObject
{
    Q_OBJECT

public:
    static ScreenFit *install(QMainWindow *window);

    // The room for the window's inside on its screen, its frame taken off.
    QSize room() const;
    void apply();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ScreenFit(QMainWindow *window);
    // Lowers the form's own minimum heights (or widths) until the window needs no more than
    // `limit`; false when they cannot give up enough.
    bool shrinkMinimums(Qt::Orientation orientation, int limit);

    QMainWindow *window = nullptr;
    QSize designedMinimum;
    bool shown = false;
};

#endif // SCREENFIT_H

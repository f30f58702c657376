// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PLOTCONTROL_H
#define PLOTCONTROL_H

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <qcustomplot.h>

class QAction;
class QMenu;

// The operator's controls of one plot: pause, fit, reset view and save as picture, as actions
// with the keys Space, F and R (active in the whole window) for the plot's context menu.
// The data side stays with the program: it stops feeding the view on pausedChanged(true) and
// brings it up to date on pausedChanged(false). A pacer that owns the plot's pictures takes the
// control with setPaced(): it then draws on pictureWanted() and calls beforePicture() before each
// picture; without one the plot replots itself. GUI thread only.
class PlotControl : public QObject
{
    Q_OBJECT

public:
    enum class PictureFormat { Png, Pdf, Svg, Unknown };

    explicit PlotControl(QCustomPlot *plot, QObject *parent = nullptr);
    ~PlotControl() override;

    // The value and key axes that Fit and Reset view act on, their current ranges being the ones
    // Reset view restores. The first axis wins the axes that follow several of them (the grid).
    void setHomeAxes(const QList<QCPAxis *> &axes);
    // Pause, Fit, Follow data, Reset view, Clear plot and Save picture, in that order.
    void addToMenu(QMenu *menu) const;

    void setPaced(bool on) { paced = on; }
    bool isPaused() const { return paused; }
    QAction *pauseAction() const { return pauseAct; }
    QAction *fitAction() const { return fitAct; }
    QAction *resetAction() const { return resetAct; }
    QAction *savePictureAction() const { return saveAct; }
    // Checkable; its object name is the key a window remembers it by.
    QAction *followAction() const { return followAct; }
    QAction *clearAction() const { return clearAct; }
    bool isFollowing() const { return following; }
    // The mark shown on the plot while paused.
    QCPItemText *pausedMark() const { return mark; }

    static PictureFormat formatOf(const QString &fileName);
    // Writes the plot as shown (without the paused mark) in the format its suffix names, under a
    // temporary name first; an existing file of that name is replaced only by a whole picture.
    // Emits one log line either way.
    bool savePicture(const QString &fileName);

public slots:
    void setPaused(bool paused);
    void togglePause();
    // Each value axis of a shown graph takes the range of that graph's points inside the key range.
    void fit();
    // Fits the value axes again before every picture while data arrives; off by default.
    void setFollowing(bool on);
    // The program emptied the plot on clearRequested(): one log line with what it dropped.
    void reportCleared(qint64 points);
    void resetView();
    // Asks for a file name, then savePicture.
    void savePictureAs();
    // The pacer's call before each of its pictures: following fits the axes here.
    void beforePicture();

signals:
    void pausedChanged(bool paused);
    // The home ranges are back; the program puts a moving key axis where it belongs.
    void viewReset();
    // The operator asked to empty the plot; the points are the program's to drop.
    void clearRequested();
    void followingChanged(bool on);
    void logLine(QString line);
    // The plot changed; to the pacer, when there is one.
    void pictureWanted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void requestReplot();
    // The fitted ranges set on their axes; false when nothing is in view or nothing changed.
    bool fitValueAxes();
    void follow();
    // The picture's bytes; empty when it could not be drawn whole.
    QByteArray drawPicture(PictureFormat format);

    QPointer<QCustomPlot> plot;
    bool paced = false;
    QCPItemText *mark = nullptr;
    QAction *pauseAct = nullptr;
    QAction *fitAct = nullptr;
    QAction *resetAct = nullptr;
    QAction *saveAct = nullptr;
    QAction *followAct = nullptr;
    QAction *clearAct = nullptr;
    bool following = false;
    QMetaObject::Connection followConnection;
    QList<QPair<QCPAxis *, QCPRange>> home;
    bool paused = false;
    // A widget the operator reached with the keyboard keeps its own keys (Space on a check box).
    QPointer<QWidget> keyboardFocus;
    QString lastFolder;
};

#endif // PLOTCONTROL_H

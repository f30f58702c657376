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
class ReplotThrottle;

// The operator's controls of one plot: pause, fit, reset view and save as picture, as actions
// with the keys Space, F and R (active in the whole window) for the plot's context menu.
// The data side stays with the program: it stops feeding the view on pausedChanged(true) and
// brings it up to date on pausedChanged(false). GUI thread only.
class PlotControl : public QObject
{
    Q_OBJECT

public:
    enum class PictureFormat { Png, Pdf, Svg, Unknown };

    PlotControl(QCustomPlot *plot, ReplotThrottle *throttle, QObject *parent = nullptr);
    ~PlotControl() override;

    // The value and key axes that Fit and Reset view act on, their current ranges being the ones
    // Reset view restores. The first axis wins the axes that follow several of them (the grid).
    void setHomeAxes(const QList<QCPAxis *> &axes);
    // Pause, Fit, Reset view and Save picture, in that order.
    void addToMenu(QMenu *menu) const;

    bool isPaused() const { return paused; }
    QAction *pauseAction() const { return pauseAct; }
    QAction *fitAction() const { return fitAct; }
    QAction *resetAction() const { return resetAct; }
    QAction *savePictureAction() const { return saveAct; }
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
    void resetView();
    // Asks for a file name, then savePicture.
    void savePictureAs();

signals:
    void pausedChanged(bool paused);
    // The home ranges are back; the program puts a moving key axis where it belongs.
    void viewReset();
    void logLine(QString line);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void requestReplot();
    // The picture's bytes; empty when it could not be drawn whole.
    QByteArray drawPicture(PictureFormat format);

    QPointer<QCustomPlot> plot;
    QPointer<ReplotThrottle> throttle;
    QCPItemText *mark = nullptr;
    QAction *pauseAct = nullptr;
    QAction *fitAct = nullptr;
    QAction *resetAct = nullptr;
    QAction *saveAct = nullptr;
    QList<QPair<QCPAxis *, QCPRange>> home;
    bool paused = false;
    // A widget the operator reached with the keyboard keeps its own keys (Space on a check box).
    QPointer<QWidget> keyboardFocus;
    QString lastFolder;
};

#endif // PLOTCONTROL_H

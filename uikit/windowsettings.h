#ifndef WINDOWSETTINGS_H
#define WINDOWSETTINGS_H

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QCheckBox;
class QComboBox;
class QMainWindow;
class QSplitter;

// What a window remembers between runs, in QSettings of organisation "Vandor" and the program's
// name: its geometry, the splitter, its check boxes and the last port the operator connected to.
class WindowSettings : public QObject
{
    Q_OBJECT

public:
    WindowSettings(QMainWindow *window, const QString &application, QComboBox *portBox, QSplitter *splitter,
                   const QList<QCheckBox *> &checkBoxes);

    // Puts everything back; a check box is clicked as the operator would, so its handlers run. The
    // last port is selected only when the list holds it.
    void restore();
    // `lastPort` is the port the operator last connected to (empty: keep the remembered one).
    void save(const QString &lastPort);

    static constexpr const char *organisation = "Vandor";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMainWindow *window = nullptr;
    QString application;
    QComboBox *portBox = nullptr;
    QSplitter *splitter = nullptr;
    QList<QCheckBox *> checkBoxes;
    QByteArray splitterState;
};

#endif // WINDOWSETTINGS_H

// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef RESULTLABEL_H
#define RESULTLABEL_H

#include <QObject>
#include <QPointer>
#include <QString>

class PacedUpdate;
class QLabel;
class PicturePace;

// The large result label: the last result before each picture, a burst of results read as one.
// It is as wide as the widest result from the start, so that nothing moves when results arrive
// and no port name can squeeze it.
class ResultLabel : public QObject
{
    Q_OBJECT

public:
    ResultLabel(QLabel *label, PicturePace *pace, QObject *parent = nullptr);

    // Shown with the next picture.
    void show(float r, float v, float snr);
    // Shows `text` in place of a result, with the next picture, until the next result.
    void showWithoutResult(const QString &text);
    // "Резальтат (D/V/SNR): 1234(см) / -1.5(м/с) / 30 ".
    static QString resultText(float r, float v, float snr);

private:
    QPointer<QLabel> label;
    PacedUpdate *update = nullptr;
    bool hasResult = true;
    QString textWithoutResult;
    float resultR = 0;
    float resultV = 0;
    float resultSnr = 0;
};

#endif // RESULTLABEL_H

// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer_ext/resultlabel.h"

#include <QLabel>

#include "pacing/pacedupdate.h"
#include "pacing/steadylabel.h"

namespace {

// Shows the last result in a label at the pace of the pictures. show() and showWithoutResult()
// only store their values and mark the update; its callback builds the text from what is stored
// when it runs, so the newest call wins.
QString fixed(float value, int decimals)
{
    // QString::number is locale-independent: a point as separator, no grouping.
    return QString::number(double(value), 'f', decimals);
}

} // namespace

ResultLabel::ResultLabel(QLabel *label, PicturePace *pace, QObject *parent)
    : QObject(parent)
    , label(label)
{
    // Reserves the width of a wide sample text plus 8 pixels, so the label need not grow while
    // results stay within those digits.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(resultText(88888, -88.8f, 888)) + 8);
    update = new PacedUpdate(
            pace,
            [this] {
                if (this->label)
                    SteadyLabel::setText(this->label, hasResult ? resultText(resultR, resultV, resultSnr)
                                                                : textWithoutResult);
            },
            this);
}

void ResultLabel::show(float r, float v, float snr)
{
    resultR = r;
    resultV = v;
    resultSnr = snr;
    hasResult = true;
    update->mark();
}

void ResultLabel::showWithoutResult(const QString &text)
{
    hasResult = false;
    textWithoutResult = text;
    update->mark();
}

QString ResultLabel::resultText(float r, float v, float snr)
{
    // For example, 123.4, -1.5 and 17.6 are shown as 123, -1.5 and 18.
    return tr("Резальтат (D/V/SNR): ") + tr("%1(см) / ").arg(fixed(r, 0)) + tr("%1(м/с) / ").arg(fixed(v, 1))
            + tr("%1 ").arg(fixed(snr, 0));
}

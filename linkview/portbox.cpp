// SPDX-License-Identifier: GPL-3.0-or-later
#include "linkview/portbox.h"

#include <QAbstractItemView>
#include <QComboBox>

#include "linkview/elidinglineedit.h"
#include "serial/portlist.h"

void PortBox::fill(QComboBox *box)
{
    const QStringList names = PortList::names();
    for (int i = 0; i < names.size(); ++i)
        box->insertItem(i, names.at(i));
}

void PortBox::setUp(QComboBox *box, int chars)
{
    box->setLineEdit(new ElidingLineEdit(box));
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(chars);
    // The list may be wider than the box, so that whole names can be read there.
    box->view()->setTextElideMode(Qt::ElideMiddle);
    box->view()->setMinimumWidth(box->fontMetrics().averageCharWidth() * 2 * chars);
    const auto showFullPath = [box](const QString &text) { box->setToolTip(text); };
    QObject::connect(box, &QComboBox::currentTextChanged, box, showFullPath);
    box->setToolTip(box->currentText());
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "linkview/portlock.h"

#include <QAbstractButton>
#include <QComboBox>

// Keeps the port box and scan button disabled while the connect button is checked; toggled() and
// construction both lead to update(), which skips widgets that are already gone.
PortLock::PortLock(QComboBox *box, QAbstractButton *scan, QAbstractButton *connectButton, QObject *parent)
    : QObject(parent)
    , box(box)
    , scan(scan)
    , connectButton(connectButton)
{
    connect(connectButton, &QAbstractButton::toggled, this, &PortLock::update);
    update();
}

void PortLock::update()
{
    if (!connectButton)
        return;
    const bool locked = connectButton->isChecked();
    if (box)
        box->setEnabled(!locked);
    if (scan)
        scan->setEnabled(!locked);
}

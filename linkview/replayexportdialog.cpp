// SPDX-License-Identifier: GPL-3.0-or-later
#include "linkview/replayexportdialog.h"
#include "ui_replayexportdialog.h"

// Asks which part of a recording to export; the caller reads choice(), from() and to() afterwards.
// The two moments can be edited only while the range is chosen, and their text is returned trimmed
// but not checked.
ReplayExportDialog::ReplayExportDialog(const QString &from, const QString &to, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ReplayExportDialog)
{
    ui->setupUi(this);
    ui->lineEdit_exportFrom->setText(from);
    ui->lineEdit_exportTo->setText(to);
    const auto follow = [this] {
        ui->lineEdit_exportFrom->setEnabled(ui->radioButton_exportRange->isChecked());
        ui->lineEdit_exportTo->setEnabled(ui->radioButton_exportRange->isChecked());
    };
    connect(ui->radioButton_exportRange, &QRadioButton::toggled, this, follow);
    // Applied once by hand, since toggled() reports only changes made after the connection.
    follow();
}

ReplayExportDialog::~ReplayExportDialog()
{
    delete ui;
}

ReplayExportDialog::Choice ReplayExportDialog::choice() const
{
    if (ui->radioButton_exportWhole->isChecked())
        return Whole;
    if (ui->radioButton_exportRange->isChecked())
        return Range;
    // Neither button checked also counts as the view.
    return View;
}

QString ReplayExportDialog::from() const
{
    return ui->lineEdit_exportFrom->text().trimmed();
}

QString ReplayExportDialog::to() const
{
    return ui->lineEdit_exportTo->text().trimmed();
}

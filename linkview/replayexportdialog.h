// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef REPLAYEXPORTDIALOG_H
#define REPLAYEXPORTDIALOG_H

#include <QDialog>
#include <QString>

namespace Ui {
class ReplayExportDialog;
}

// What "Экспорт CSV…" writes while a recording is paused: what the window shows (as always), the
// whole recording, or a range of it given by two moments.
class ReplayExportDialog : public QDialog
{
    Q_OBJECT

public:
    enum Choice { View, Whole, Range };

    // `from` and `to` are offered for the range.
    ReplayExportDialog(const QString &from, const QString &to, QWidget *parent = nullptr);
    ~ReplayExportDialog() override;

    Choice choice() const;
    QString from() const;
    QString to() const;

private:
    Ui::ReplayExportDialog *ui = nullptr;
};

#endif // REPLAYEXPORTDIALOG_H

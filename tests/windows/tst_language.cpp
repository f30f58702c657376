// SPDX-License-Identifier: GPL-3.0-or-later
// The interface language through each program's real window: Russian by default, English with
// the program's own catalogs, and Qt's own dialogs following the choice. Built once per program.
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QtTest>

#include "window/language.h"
#include "mainwindow.h"
#include "tests/support/programundertest.h"
#include "qcustomplot.h"
#include "linkview/statusline.h"

// Runs two table-driven checks of the interface language, each fed by the _data method of the same
// name. One switches the language for the whole process, then builds a real window and compares a
// check box, the status line, the plot's axis labels and a Qt file dialog with the row's texts.
// The other hands argument lists to Language::pick and compares the code it returns, with no
// window involved. The window rows share one process and depend on their order, since each starts
// from the language the row before left.
class tst_Language : public QObject
{
    Q_OBJECT

private slots:
    void windowTexts_data();
    void windowTexts();
    void pickFromArguments_data();
    void pickFromArguments();
};

void tst_Language::windowTexts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("logBoxText");
    QTest::addColumn<QString>("statusText");
    QTest::addColumn<QString>("axisLabel");
    QTest::addColumn<QString>("lookIn");
    const QString axisRu = programUnderTest().heightAxis.value("ru");
    const QString axisEn = programUnderTest().heightAxis.value("en");
    // English after Russian and back again: each choice replaces the one before.
    QTest::addRow("ru") << "ru"
                        << "Отображать принятые байты"
                        << "Отключено" << axisRu << "Перейти к:";
    QTest::addRow("en") << "en"
                        << "Show received bytes"
                        << "Disconnected" << axisEn << "Look in:";
    QTest::addRow("ru again") << "ru"
                              << "Отображать принятые байты"
                              << "Отключено" << axisRu << "Перейти к:";
}

void tst_Language::windowTexts()
{
    QFETCH(QString, language);
    QFETCH(QString, logBoxText);
    QFETCH(QString, statusText);
    QFETCH(QString, axisLabel);
    QFETCH(QString, lookIn);

    // The choice comes before the window is built, so the texts compared below are those a window
    // gets at construction, not the result of retranslating an open one.
    QVERIFY(MainWindow::useLanguage(language));
    QCOMPARE(Language::current(), language);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const auto *box = window.findChild<QCheckBox *>(programUnderTest().logBox);
    QVERIFY(box);
    QCOMPARE(box->text(), logBoxText);
    // Only the start is compared, so the status line may carry more after the connection state.
    QVERIFY2(window.status()->text().startsWith(statusText), qPrintable(window.status()->text()));
    const QList<QCustomPlot *> plots = window.findChildren<QCustomPlot *>();
    // first() needs a non-empty list, so a window without a plot has to fail here.
    QVERIFY(!plots.isEmpty());
    QStringList labels;
    for (const QCPAxis *axis : plots.first()->axisRect()->axes())
        labels << axis->label();
    // One matching axis is enough, whichever side of the plot it is on; a failure prints the
    // labels found.
    QVERIFY2(labels.contains(axisLabel), qPrintable(labels.join(QLatin1Char('|'))));

    // Qt's own file dialog, as the export and save dialogs show it.
    QFileDialog dialog(&window);
    // The label looked up next is a child widget of Qt's own dialog; a native one would not have
    // its text to compare.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const auto *lookInLabel = dialog.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    QVERIFY(lookInLabel);
    QCOMPARE(lookInLabel->text(), lookIn);
}

void tst_Language::pickFromArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("language");
    // The suite runs in the C locale, which is not English.
    QTest::addRow("system C locale") << QStringList{"prog"} << "ru";
    QTest::addRow("--lang en") << QStringList{"prog", "--port", "x", "--lang", "en"} << "en";
    QTest::addRow("--lang=en") << QStringList{"prog", "--lang=en"} << "en";
    QTest::addRow("--lang ru") << QStringList{"prog", "--lang", "ru"} << "ru";
    // pick returns the code as given, without checking that a catalog exists for it.
    QTest::addRow("unknown is passed on") << QStringList{"prog", "--lang", "de"} << "de";
    QTest::addRow("after -- is no option") << QStringList{"prog", "--", "--lang", "en"} << "ru";
}

void tst_Language::pickFromArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, language);
    QCOMPARE(Language::pick(arguments), language);
}

QTEST_MAIN(tst_Language)
#include "tst_language.moc"

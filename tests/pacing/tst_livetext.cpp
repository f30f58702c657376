// SPDX-License-Identifier: GPL-3.0-or-later
// Texts redrawn at every picture are laid out without shaping; for what the programs show there
// (readings, table numbers, byte dumps, Russian words) the pixels must not change.
#include <QtTest>

#include <QImage>
#include <QLabel>
#include <QPainter>

#include "pacing/livetext.h"

class tst_LiveText : public QObject
{
    Q_OBJECT

private slots:
    void samePixelsAsShaped_data();
    void samePixelsAsShaped();
    void keepsTheFormsFont();
};

namespace {

QImage picture(QLabel &label)
{
    label.adjustSize();
    QImage image(label.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    label.render(&image);
    return image;
}

} // namespace

void tst_LiveText::samePixelsAsShaped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pointSize");

    QTest::newRow("height reading") << QStringLiteral("Высота: -12.57 м") << 16;
    QTest::newRow("result reading") << QStringLiteral("Резальтат (D/V/SNR): 14870(см) / -88.8(м/с) / 231 ") << 16;
    QTest::newRow("table numbers") << QStringLiteral("65535 1234567 -0.5 99") << 9;
    // Hex letters lose their kerning ("AA" is half a pixel wider); the digits and the stamp do not move.
    QTest::newRow("byte dump") << QStringLiteral("[12:04:31.250] RxByte: 12 03 01 99 70 00 35 58 05 0D 0F ") << 9;
    QTest::newRow("large digits") << QStringLiteral("0123456789,.:-+") << 48;
}

void tst_LiveText::samePixelsAsShaped()
{
    QFETCH(QString, text);
    QFETCH(int, pointSize);

    QLabel shaped(text);
    QFont font = shaped.font();
    font.setPointSize(pointSize);
    shaped.setFont(font);
    QLabel live(text);
    live.setFont(font);
    LiveText::prepare(&live);

    QCOMPARE(live.font().styleStrategy(), QFont::PreferNoShaping);
    QCOMPARE(picture(live), picture(shaped));
}

void tst_LiveText::keepsTheFormsFont()
{
    QWidget window;
    QFont windowFont = window.font();
    windowFont.setFamily(QStringLiteral("DejaVu Serif"));
    window.setFont(windowFont);
    auto *label = new QLabel(&window);
    QFont formFont = label->font();
    formFont.setPointSize(23);
    formFont.setBold(true);
    label->setFont(formFont);

    LiveText::prepare(label);

    QCOMPARE(label->font().pointSize(), 23);
    QVERIFY(label->font().bold());
    QCOMPARE(label->font().family(), window.font().family());
    // What the form left to the window still follows it.
    windowFont.setItalic(true);
    window.setFont(windowFont);
    QVERIFY(label->font().italic());
    QCOMPARE(label->font().styleStrategy(), QFont::PreferNoShaping);
}

QTEST_MAIN(tst_LiveText)
#include "tst_livetext.moc"

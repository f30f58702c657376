// SPDX-License-Identifier: GPL-3.0-or-later
#include "linkview/replaybar.h"
#include "ui_replaybar.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QShortcut>

#include "capture/captureindex.h"
#include "capture/captureplayer.h"
#include "capture/capturetime.h"
#include "linkview/capturecontrols.h"
#include "linkview/markedslider.h"

namespace {

// Drives the capture player from a bar of controls and from window-wide keys, and shows where the
// replay stands. Buttons, keys, slider and typed times end in calls on the player; its signals
// come back to set the play button, to switch the keys with the recording, and to fill in the
// slider once the index is ready. Between signals a timer polls the position. The player counts in
// microseconds and the slider in milliseconds from firstMicros, so the slider stays disabled until
// indexReady() has set both that origin and the range.
QString troubleText(const CaptureIndex::Mark &mark)
{
    switch (mark.kind) {
    case CaptureScanner::ChecksumError:
        return QCoreApplication::translate("ReplayBar", "ошибки CRC: %1").arg(mark.count);
    case CaptureScanner::EndSequenceError:
        return QCoreApplication::translate("ReplayBar", "ошибки EndSequence: %1").arg(mark.count);
    case CaptureScanner::IncompleteMeasurement:
        return QCoreApplication::translate("ReplayBar", "неполные измерения: %1").arg(mark.count);
    case CaptureScanner::Resync:
        return QCoreApplication::translate("ReplayBar", "потеряна граница записей: %1 раз(а)").arg(mark.count);
    case CaptureScanner::Gap:
        return QCoreApplication::translate("ReplayBar", "пауза в приёме %1 с")
                .arg(QString::number(double(mark.count) / 1000.0, 'f', 3));
    case CaptureScanner::Damage:
        return QCoreApplication::translate("ReplayBar", "запись повреждена, дальше не читается");
    default:
        return QString();
    }
}

// Red is shared by checksum errors and lost record boundaries. Damage has no case of its own and
// takes the dark grey of the default.
QColor troubleColour(CaptureScanner::Trouble kind)
{
    switch (kind) {
    case CaptureScanner::ChecksumError:
    case CaptureScanner::Resync:
        return QColor(220, 30, 30);
    case CaptureScanner::EndSequenceError:
        return QColor(230, 130, 0);
    case CaptureScanner::IncompleteMeasurement:
        return QColor(180, 0, 180);
    case CaptureScanner::Gap:
        return QColor(30, 90, 220);
    default:
        return QColor(60, 60, 60);
    }
}

} // namespace

ReplayBar::ReplayBar(CaptureControls *controls, QWidget *window)
    : QWidget(window)
    , ui(new Ui::ReplayBar)
    , controls(controls)
    , player(controls->player())
{
    ui->setupUi(this);
    // The factor travels as item data, which openChanged() looks up again; 0 stands for the entry
    // without a multiplier.
    for (const double s : {1.0, 2.0, 5.0, 10.0, 100.0, 0.0})
        ui->comboBox_replaySpeed->addItem(s <= 0 ? tr("сразу") : QStringLiteral("×%1").arg(s), s);
    ui->slider_replayPosition->setEnabled(false);
    // Room for a long position text is reserved, so that the bar does not shift as the digits
    // change.
    ui->label_replayPosition->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("88:88:88.888 (+888:88:88)")));

    connect(ui->toolButton_replayPlay, &QToolButton::clicked, this, [this] {
        if (player->isPlaying() && !player->isPaused())
            player->pause();
        else
            player->resume();
    });
    // activated() comes only from the user's choice, so the setCurrentIndex() in openChanged()
    // does not lead back here.
    connect(ui->comboBox_replaySpeed, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        const double s = ui->comboBox_replaySpeed->itemData(i).toDouble();
        // Kept in the controls too, because openChanged() takes the speed to show for the next
        // recording from there.
        this->controls->setReplaySpeed(s);
        player->setSpeed(s);
    });
    connect(ui->toolButton_replayClose, &QToolButton::clicked, player, &CapturePlayer::stop);
    connect(ui->toolButton_replayStepBack, &QToolButton::clicked, this, [this] { player->stepBy(-1); });
    connect(ui->toolButton_replayStepForward, &QToolButton::clicked, this, [this] { player->stepBy(1); });
    connect(ui->toolButton_replayNextProblem, &QToolButton::clicked, this, &ReplayBar::nextProblem);
    connect(ui->toolButton_replayPreviousProblem, &QToolButton::clicked, this, &ReplayBar::previousProblem);
    connect(ui->lineEdit_replayGoto, &QLineEdit::returnPressed, this, [this] {
        // Text that was refused stays in the field to be corrected.
        if (goTo(ui->lineEdit_replayGoto->text()))
            ui->lineEdit_replayGoto->clear();
    });
    // A seek when the handle is let go or the groove clicked, not at every pixel of a drag.
    connect(ui->slider_replayPosition, &QSlider::sliderReleased, this,
            [this] { seekToSlider(ui->slider_replayPosition->value()); });
    connect(ui->slider_replayPosition, &MarkedSlider::jumped, this, &ReplayBar::seekToSlider);

    connect(player, &CapturePlayer::openChanged, this, &ReplayBar::openChanged);
    connect(player, &CapturePlayer::pausedChanged, this, &ReplayBar::showPaused);
    // The end of the recording is shown like a pause: the button offers to play and the steps are
    // enabled.
    connect(player, &CapturePlayer::finished, this, [this] { showPaused(true); });
    connect(player, &CapturePlayer::aboutToStart, this, [this] { showPaused(player->isPaused()); });
    connect(player, &CapturePlayer::indexReady, this, &ReplayBar::indexReady);
    connect(player, &CapturePlayer::indexProgress, this, [this](int permille) {
        // Whole percents, rounded down: 437 permille reads 43.
        ui->label_replayEnd->setText(tr("индекс %1%").arg(permille / 10));
    });

    // The plot's own keys (Space, F, R) are left alone.
    const auto key = [this](const QKeySequence &sequence, std::function<void()> action) {
        // The parent is the window, so the keys reach all of it and not just the bar.
        auto *shortcut = new QShortcut(sequence, parentWidget(), nullptr, nullptr, Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
        // While no recording is open the arrows, Home and End must stay with the widget that has
        // the focus; openChanged() enables the shortcuts.
        shortcut->setEnabled(false);
        keys << shortcut;
    };
    key(Qt::Key_Left, [this] { moveBy(-keyStepMicros); });
    key(Qt::Key_Right, [this] { moveBy(keyStepMicros); });
    key(Qt::SHIFT | Qt::Key_Left, [this] { player->stepBy(-1); });
    key(Qt::SHIFT | Qt::Key_Right, [this] { player->stepBy(1); });
    key(Qt::Key_Home, [this] {
        // There is no index until the recording has been scanned; the key does nothing before
        // that.
        if (player->index())
            player->seek(player->index()->firstMicros());
    });
    key(Qt::Key_End, [this] {
        if (player->index())
            player->seek(player->index()->lastMicros());
    });
    key(Qt::Key_PageUp, [this] { previousProblem(); });
    key(Qt::Key_PageDown, [this] { nextProblem(); });

    refreshTimer.setInterval(refreshMs);
    connect(&refreshTimer, &QTimer::timeout, this, &ReplayBar::refresh);
}

ReplayBar::~ReplayBar()
{
    delete ui;
}

void ReplayBar::openChanged(bool open)
{
    for (QShortcut *shortcut : keys)
        shortcut->setEnabled(open);
    if (open) {
        // The range, the marks and firstMicros still belong to the recording before. Disabling the
        // slider also keeps refresh() from moving it.
        ui->slider_replayPosition->setEnabled(false);
        ui->slider_replayPosition->setMarks({});
        ui->label_replayStart->clear();
        ui->label_replayEnd->setText(tr("индекс…"));
        // findData() gives -1 for a speed the list does not offer; the box then keeps its entry.
        const int at = ui->comboBox_replaySpeed->findData(controls->replaySpeed());
        if (at >= 0)
            ui->comboBox_replaySpeed->setCurrentIndex(at);
        refreshTimer.start();
    } else {
        refreshTimer.stop();
    }
    emit wanted(open);
    refresh();
}

void ReplayBar::indexReady()
{
    // The shared pointer held here keeps the index alive while its marks are read.
    const std::shared_ptr<const CaptureIndex> index = player->index();
    firstMicros = index->firstMicros();
    MarkedSlider *slider = ui->slider_replayPosition;
    // Milliseconds of the recording: a slider's int holds 24 days of them.
    slider->setRange(0, int(qMin<qint64>((index->lastMicros() - firstMicros) / 1000, INT_MAX)));
    // A twentieth of the recording: 10 minutes are 600000 ms, so a page is 30 s. The lower bound
    // of 1 serves recordings shorter than 20 ms.
    slider->setPageStep(qMax(1, slider->maximum() / 20));
    QVector<MarkedSlider::Mark> marks;
    marks.reserve(index->markCount());
    for (int i = 0; i < index->markCount(); ++i) {
        // A mark 12.5 s after the first moment lands at slider value 12500, on the same scale as
        // the range.
        const CaptureIndex::Mark m = index->mark(i);
        marks.append({int(qMin<qint64>((m.micros - firstMicros) / 1000, INT_MAX)), troubleColour(m.kind)});
    }
    slider->setMarks(marks);
    slider->setEnabled(true);
    ui->label_replayStart->setText(wallClock(index->firstMicros(), true));
    ui->label_replayEnd->setText(wallClock(index->lastMicros(), false));
    // With the slider enabled, this refresh also puts the handle at the present position.
    refresh();
}

QString ReplayBar::wallClock(qint64 micros, bool withDate) const
{
    // `micros` counts from the player's start time, not from firstMicros, so nothing is subtracted
    // here.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(player->startMsecsSinceEpoch() + micros / 1000);
    return at.toString(withDate ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("HH:mm:ss"));
}

QString ReplayBar::positionText() const
{
    const qint64 micros = player->positionMicros();
    // The elapsed part counts from the index's first moment. With 3723456 ms the hours are 1, the
    // minutes 62 % 60 = 2 and the seconds 3.456, which gives "1:02:03.5".
    const qint64 since = qMax<qint64>(0, micros - firstMicros) / 1000;
    const QString elapsed = QStringLiteral("%1:%2:%3")
                                    .arg(since / 3600000)
                                    .arg(since / 60000 % 60, 2, 10, QLatin1Char('0'))
                                    .arg(QString::number(double(since % 60000) / 1000.0, 'f', 1)
                                                 .rightJustified(4, QLatin1Char('0')));
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(player->startMsecsSinceEpoch() + micros / 1000);
    return QStringLiteral("%1 (+%2)").arg(at.toString(QStringLiteral("HH:mm:ss.zzz")), elapsed);
}

void ReplayBar::refresh()
{
    if (!player->isOpen())
        return;
    ui->label_replayPosition->setText(positionText());
    MarkedSlider *slider = ui->slider_replayPosition;
    // A handle held by the user is left alone, or each tick would pull it away from the mouse
    // before the release seeks.
    if (slider->isEnabled() && !slider->isSliderDown()) {
        // Following the player is done silently, so that it cannot pass for a move by the user.
        const QSignalBlocker quiet(slider);
        slider->setValue(int(qMin<qint64>((player->positionMicros() - firstMicros) / 1000, INT_MAX)));
    }
}

void ReplayBar::showPositioned()
{
    // The label and slider are brought up to date before the window is told of the same position.
    refresh();
    emit positioned(player->positionMicros());
}

void ReplayBar::showPaused(bool paused)
{
    // Stepping is offered only while nothing runs. `paused` comes from the caller, as the end of a
    // recording passes true whatever the player says.
    const bool running = player->isPlaying() && !paused;
    ui->toolButton_replayPlay->setText(running ? tr("Пауза") : tr("Пуск"));
    ui->toolButton_replayStepBack->setEnabled(!running);
    ui->toolButton_replayStepForward->setEnabled(!running);
}

void ReplayBar::seekToSlider(int value)
{
    // Widened before the multiplication: in int the product would overflow beyond 2147483 ms,
    // about 36 minutes into a recording.
    player->seek(firstMicros + qint64(value) * 1000);
}

void ReplayBar::moveBy(qint64 micros)
{
    if (player->index())
        player->seek(player->positionMicros() + micros);
}

bool ReplayBar::goTo(const QString &text)
{
    qint64 micros = 0;
    // Without an index the text is not even parsed, and the same line is logged.
    if (!player->index() || !CaptureTime::parse(text, player->startMsecsSinceEpoch(), &micros)) {
        emit logLine(tr("Не понято время «%1»: нужны секунды от начала записи, ЧЧ:ММ:СС или дата и время ISO 8601")
                             .arg(text));
        return false;
    }
    // False may also mean that the player refused the seek; that case logs nothing here.
    return player->seek(micros);
}

void ReplayBar::nextProblem()
{
    // The search starts at the present position, and goToProblem() seeks to the mark it finds, so
    // repeated presses walk through the marks.
    if (const auto index = player->index())
        goToProblem(index->nextMark(player->positionMicros()));
}

void ReplayBar::previousProblem()
{
    if (const auto index = player->index())
        goToProblem(index->previousMark(player->positionMicros()));
}

void ReplayBar::goToProblem(int i)
{
    // Not tested for null: both callers have checked that there is an index.
    const auto index = player->index();
    // A negative number is the index's answer that no mark lies that way; the position stays as it
    // is.
    if (i < 0) {
        emit logLine(tr("Больше проблем в этой стороне записи нет"));
        return;
    }
    const CaptureIndex::Mark m = index->mark(i);
    // Marks are numbered from 0 but shown from 1. The offset is taken from firstMicros: 83456789
    // µs after it reads +83.457.
    emit logLine(tr("Проблема %1 из %2 в %3 (+%4 с): %5")
                         .arg(i + 1)
                         .arg(index->markCount())
                         .arg(wallClock(m.micros, true) + QStringLiteral(".%1").arg(m.micros / 1000 % 1000, 3, 10,
                                                                                      QLatin1Char('0')))
                         .arg(QString::number(double(m.micros - firstMicros) / 1e6, 'f', 3))
                         .arg(troubleText(m)));
    player->seek(m.micros);
}

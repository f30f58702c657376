// SPDX-License-Identifier: GPL-3.0-or-later
#include "linkview/statusline.h"

#include "linkview/nameshortener.h"
#include "serial/linkaddress.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>

#include <climits>
#include <utility>

namespace {

// Turns the link's state and counters into status bar fields and fits them to the width there is.
// The setters store what happened; refresh(), run by them and by a timer, writes the label texts
// and ends in arrange(), which drops fields by rank, shortens the state's detail and places the
// labels. A resize goes straight to arrange(). Counts are shown as `latest` minus `base`, so a new
// link starts at zero while the source's counters run on.
constexpr int rateSampleMs = 1000;
// Ranks at which fields give way; the port loses its folder between the low and the high ones.
constexpr int rankAge = 0;
constexpr int rankRate = 1;
constexpr int rankBytes = 2;
// A limit rather than a field: dropOne() takes ranks strictly below it, so the frames, of the same
// rank, survive the first round.
constexpr int rankHigh = 10;
constexpr int rankFrames = 10;
constexpr int rankEnd = 11;
constexpr int rankCrc = 12;
constexpr int rankResyncs = 13;
constexpr int rankExtra = 14;

// The stages of the state's detail: whole, then the port without its folder, then cut to fit.
enum Stage { Whole, Device, Cut };

// Measures a text the label need not hold yet, which lets arrange() try several states before it
// sets one.
int widthOf(const QLabel *label, const QString &text)
{
    // One pixel on each side against rounding of fractional advances.
    return label->fontMetrics().horizontalAdvance(text) + label->contentsMargins().left()
            + label->contentsMargins().right() + 2 * label->margin() + 2;
}

} // namespace

StatusLine::StatusLine(QStatusBar *bar, Fields fields, bool records)
    : QObject(bar)
    , bar(bar)
    , fields(fields)
    , records(records)
{
    // Lets the counters be passed as an argument through queued connections.
    qRegisterMetaType<LinkCounters>("LinkCounters");

    // The fields are placed by hand in one box that takes the bar's free width, so that the bar
    // asks the window for no width of its own and the line decides what gives way.
    box = new QWidget(bar);
    box->setObjectName(QStringLiteral("statusFields"));
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(box, 1);
    // The box has no layout, so its size and font changes have to be caught to place the labels
    // again.
    box->installEventFilter(this);

    stateLabel = addLabel();
    bytesLabel = addLabel();
    framesLabel = addLabel();
    rateLabel = addLabel();
    if (fields.testFlag(CrcErrors))
        crcLabel = addLabel();
    if (fields.testFlag(EndErrors))
        endLabel = addLabel();
    if (fields.testFlag(Resyncs))
        resyncLabel = addLabel();
    ageLabel = addLabel();
    // Without a layout the box has no height of its own to ask for; the state label's stands in
    // for it.
    box->setMinimumHeight(stateLabel->sizeHint().height());

    timer.setInterval(refreshMs);
    connect(&timer, &QTimer::timeout, this, &StatusLine::refresh);
    timer.start();
    // These clocks must run before refresh() reads them. sinceBytes is not started here, so its
    // reader checks isValid().
    sinceFrame.start();
    rateClock.start();
    refresh();
}

QLabel *StatusLine::addLabel()
{
    auto *label = new QLabel(box);
    // The order of the calls is the order on the line. Nothing is arranged yet, because ageLabel
    // is created last and rankOf() compares with it.
    order.append(label);
    return label;
}

QLabel *StatusLine::addField()
{
    // Before the age, which is the last field.
    auto *label = new QLabel(box);
    order.insert(order.indexOf(ageLabel), label);
    // The new label is empty and so stays hidden; once the window has given it a text, the next
    // refresh() makes room for it.
    arrange();
    return label;
}

bool StatusLine::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == box && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        arrange();
    return QObject::eventFilter(watched, event);
}

// The lowest rank gives way first, and -1 means never: that holds for the state, and for the age
// while it carries the warning. Labels not known here are the ones added by addField().
int StatusLine::rankOf(const QLabel *label) const
{
    if (label == stateLabel)
        return -1;
    if (label == ageLabel)
        return alarm ? -1 : rankAge;
    if (label == rateLabel)
        return rankRate;
    if (label == bytesLabel)
        return rankBytes;
    if (label == framesLabel)
        return rankFrames;
    if (label == endLabel)
        return rankEnd;
    if (label == crcLabel)
        return rankCrc;
    if (label == resyncLabel)
        return rankResyncs;
    return rankExtra;
}

QString StatusLine::stateText(int stage, int width) const
{
    if (stateKind == Detail::None)
        return stateFormat;
    // Only a port has a folder to lose, so for other details the Device stage changes nothing.
    if (stage == Whole || (stage == Device && stateKind != Detail::Port))
        return stateFormat.arg(stateDetail);
    if (stage == Device)
        return stateFormat.arg(NameShortener::device(stateDetail));
    // The format's own words stay whole; the detail gets what is left.
    const QFontMetrics metrics = stateLabel->fontMetrics();
    // With a width of 200 and 120 taken by the format's words, 80 are left for the detail. The
    // result can be negative on a very narrow line.
    const int room = width - widthOf(stateLabel, stateFormat.arg(QString()));
    switch (stateKind) {
    case Detail::Port:
        return stateFormat.arg(NameShortener::port(stateDetail, metrics, room));
    case Detail::File:
        return stateFormat.arg(NameShortener::file(stateDetail, metrics, room));
    default:
        return stateFormat.arg(NameShortener::text(stateDetail, metrics, room));
    }
}

// While the line is too wide, in turn: drop ranks below rankHigh, take the folder off the port,
// drop the frames and error counts, cut the detail, and drop whatever may still go. The state is
// kept to the end.
void StatusLine::arrange()
{
    const int width = box->width();
    const int gap = box->fontMetrics().horizontalAdvance(QStringLiteral("xx"));
    // Style sheet fonts, such as the warning's bold, must be applied before anything is measured.
    for (QLabel *label : std::as_const(order))
        label->ensurePolished();

    QList<QLabel *> shown;
    for (QLabel *label : std::as_const(order)) {
        // The state takes part even when empty; other fields without text get neither room nor a
        // gap.
        if (label == stateLabel || !label->text().isEmpty())
            shown.append(label);
    }
    const auto needed = [&](const QString &state) {
        int sum = 0;
        for (const QLabel *label : std::as_const(shown))
            sum += widthOf(label, label == stateLabel ? state : label->text());
        // Three labels of 100, 50 and 50 with a gap of 12 need 224.
        return sum + gap * qMax(0, int(shown.size()) - 1);
    };
    // Drops the field of the lowest rank below `limit`, false when there is none.
    const auto dropOne = [&](int limit) {
        QLabel *lowest = nullptr;
        for (QLabel *label : std::as_const(shown)) {
            const int rank = rankOf(label);
            // The strict comparison makes the leftmost of equal ranks go first, which matters for
            // the added fields, as they share one rank.
            if (rank >= 0 && rank < limit && (!lowest || rank < rankOf(lowest)))
                lowest = label;
        }
        shown.removeOne(lowest);
        return lowest != nullptr;
    };

    QString state = stateText(Whole, width);
    // The condition does the work: the loop ends when the line fits or no field below the limit is
    // left.
    while (needed(state) > width && dropOne(rankHigh)) {
    }
    if (needed(state) > width)
        state = stateText(Device, width);
    while (needed(state) > width && dropOne(rankExtra)) {
    }
    // The fields the window added (the recording's size) stay while the detail keeps a readable end.
    const auto roomForState = [&] { return width - (needed(QString()) - widthOf(stateLabel, QString())); };
    if (needed(state) > width && stateKind != Detail::None) {
        // The format's words plus about 20 characters. If the words take 90 and a character 7,
        // fields are dropped until the state has 230.
        const int fewest =
                widthOf(stateLabel, stateFormat.arg(QString())) + 20 * stateLabel->fontMetrics().averageCharWidth();
        while (roomForState() < fewest && dropOne(INT_MAX)) {
        }
        state = stateText(Cut, roomForState());
    }
    // Needed when the format's words alone are too wide, or when there is no detail to cut. If the
    // state still does not fit after this, it runs past the box's edge.
    while (needed(state) > width && dropOne(INT_MAX)) {
    }
    // Must come before the placing below, which takes the state's width from the label's own text.
    if (stateLabel->text() != state)
        stateLabel->setText(state);
    int x = 0;
    // Goes through all labels and not just the shown ones, so that dropped fields are hidden and
    // the rest close up to the left.
    for (QLabel *label : std::as_const(order)) {
        if (!shown.contains(label)) {
            label->hide();
            continue;
        }
        const int w = widthOf(label, label->text());
        label->setGeometry(x, 0, w, box->height());
        label->show();
        x += w + gap;
    }
    QString whole = text();
    // The tooltip has every filled field on its own line, dropped ones included, with the detail
    // uncut.
    box->setToolTip(whole.replace(QStringLiteral(" | "), QStringLiteral("\n")));
}

QString StatusLine::text() const
{
    QStringList parts;
    for (const QLabel *label : order) {
        const QString t = label == stateLabel ? stateWith(stateDetail) : label->text();
        if (!t.isEmpty())
            parts << t;
    }
    return parts.join(QStringLiteral(" | "));
}

QString StatusLine::shownText() const
{
    QStringList parts;
    for (const QLabel *label : order) {
        // isVisibleTo() asks whether the label would show along with its box, so the answer holds
        // even while the window is hidden.
        if (label->isVisibleTo(box) && !label->text().isEmpty())
            parts << label->text();
    }
    return parts.join(QStringLiteral(" | "));
}

QString StatusLine::stateWith(const QString &detail) const
{
    return stateKind == Detail::None ? stateFormat : stateFormat.arg(detail);
}

// Stores only; the label changes in arrange(), once the width has decided how much of the detail
// is kept.
void StatusLine::setState(const QString &format, const QString &detail, Detail kind)
{
    stateFormat = format;
    stateDetail = detail;
    stateKind = kind;
}

bool StatusLine::warnsNoData() const
{
    return link == Link::Connected && sinceFrame.elapsed() > silenceMs;
}

LinkCounters StatusLine::sinceConnect() const
{
    LinkCounters c;
    // With 1500 in `latest` and 1200 in `base`, 300 is shown.
    c.bytes = latest.bytes - base.bytes;
    c.frames = latest.frames - base.frames;
    c.crcErrors = latest.crcErrors - base.crcErrors;
    c.endErrors = latest.endErrors - base.endErrors;
    c.resyncs = latest.resyncs - base.resyncs;
    return c;
}

void StatusLine::setCounters(const LinkCounters &counters)
{
    // Compared before `latest` is overwritten, as a changed count is the only sign of a new frame.
    // The labels wait for the next refresh().
    if (counters.frames != latest.frames) {
        sinceFrame.restart();
        framesSeen = true;
    }
    if (counters.bytes != latest.bytes)
        sinceBytes.restart();
    latest = counters;
}

void StatusLine::setConnected(bool connected, const QString &name)
{
    if (connected) {
        // Coming back from Lost keeps the old base, so the counts go on across a retried
        // connection.
        if (link == Link::Disconnected || link == Link::Replay) {
            base = latest;
            framesSeen = false;
            rate = 0;
        }
        // A repeated call while connected must not restart the clock, or it would put off the
        // no-data warning.
        if (link != Link::Connected)
            sinceFrame.restart();
        link = Link::Connected;
        port = name;
    } else if (link == Link::Connected) {
        link = Link::Disconnected;
    }
    // A closed port after a loss stays "lost" until the operator disconnects.
    refresh();
}

void StatusLine::setDisconnected()
{
    link = Link::Disconnected;
    refresh();
}

void StatusLine::setReplaying(const QString &name)
{
    base = latest;
    framesSeen = false;
    rate = 0;
    link = Link::Replay;
    port = name;
    replayPermille = 0;
    refresh();
}

void StatusLine::countFrom(const LinkCounters &before)
{
    // Chosen so that the difference equals `before`: with 1000 in `latest` and 40 in `before`, the
    // base is 960 and the line goes on from 40.
    base.bytes = latest.bytes - before.bytes;
    base.frames = latest.frames - before.frames;
    base.crcErrors = latest.crcErrors - before.crcErrors;
    base.endErrors = latest.endErrors - before.endErrors;
    base.resyncs = latest.resyncs - before.resyncs;
    refresh();
}

void StatusLine::setReplayProgress(int permille)
{
    replayPermille = qBound(0, permille, 1000);
    if (link == Link::Replay)
        refresh();
}

void StatusLine::setReplayEnded()
{
    // A link connected in the meantime is not marked as disconnected by the end of a replay.
    if (link == Link::Replay)
        link = Link::Disconnected;
    refresh();
}

void StatusLine::setLost(const QString &reason)
{
    link = Link::Lost;
    lostReason = reason;
    refresh();
}

void StatusLine::refresh()
{
    const LinkCounters c = sinceConnect();

    switch (link) {
    case Link::Disconnected:
        setState(tr("Отключено"), QString(), Detail::None);
        stateLabel->setToolTip(QString());
        break;
    case Link::Connected:
        if (LinkAddress::isNetwork(port)) {
            setState(tr("Подключено: %1, настройки линии задаёт сервер"), port, Detail::Port);
            stateLabel->setToolTip(tr("%1: сетевой порт, настройки линии задаёт сервер").arg(port));
        } else {
            setState(tr("Подключено: %1"), port, Detail::Port);
            stateLabel->setToolTip(port);
        }
        break;
    case Link::Replay:
        // The percentage goes in now; the file's name is the part that may be shortened.
        setState(tr("Воспроизведение %1%: %2").arg(replayPermille / 10).arg(QStringLiteral("%1")), port, Detail::File);
        stateLabel->setToolTip(port);
        break;
    case Link::Lost:
        setState(tr("Связь потеряна: %1"), lostReason, Detail::Text);
        // The text gives the reason, so the tooltip is where the lost port is still named.
        stateLabel->setToolTip(port);
        break;
    }

    bytesLabel->setText(tr("Байт: %1").arg(c.bytes));
    framesLabel->setText(records ? tr("Записей: %1").arg(c.frames) : tr("Кадров: %1").arg(c.frames));

    const qint64 sampleMs = rateClock.elapsed();
    // Calls that come within the second keep the last rate. 120 frames in 1200 ms give 100 a
    // second; dividing by the measured time allows for a late timer.
    if (sampleMs >= rateSampleMs) {
        rate = double(latest.frames - rateFrames) * 1000.0 / double(sampleMs);
        rateFrames = latest.frames;
        rateClock.restart();
    }
    // Sampling goes on in all states, but without a link or replay the last rate would be
    // misleading, so 0 is shown.
    const double shownRate = link == Link::Connected || link == Link::Replay ? rate : 0.0;
    rateLabel->setText((records ? tr("%1 зап/с") : tr("%1 кадр/с")).arg(QString::number(shownRate, 'f', 0)));

    if (crcLabel)
        crcLabel->setText(tr("Ошибки CRC: %1").arg(c.crcErrors));
    if (endLabel)
        endLabel->setText(tr("Ошибки конца: %1").arg(c.endErrors));
    if (resyncLabel)
        resyncLabel->setText(tr("Ресинхр.: %1").arg(c.resyncs));

    const bool warn = warnsNoData();
    if (warn) {
        // Bytes that decode to nothing (a wrong device, a wrong speed) are not a silent line.
        const bool bytesFlow = sinceBytes.isValid() && sinceBytes.elapsed() <= silenceMs;
        ageLabel->setText(bytesFlow ? tr("Нет верных кадров %1 с").arg(sinceFrame.elapsed() / 1000)
                                    : tr("Нет данных %1 с").arg(sinceFrame.elapsed() / 1000));
    } else if (link == Link::Connected && framesSeen) {
        // Reached only after a frame on this connection; before that sinceFrame holds the time
        // since connecting, which is no frame's age.
        ageLabel->setText(
                tr("Последний кадр: %1 с назад").arg(QString::number(double(sinceFrame.elapsed()) / 1000.0, 'f', 1)));
    } else {
        ageLabel->setText(QString());
    }
    // The style is set only on a change, since each setting makes the label restyle itself.
    // `alarm` must be current before arrange(), as rankOf() uses it to keep the warning on the
    // line.
    if (warn != alarm) {
        alarm = warn;
        ageLabel->setStyleSheet(
                alarm ? QStringLiteral("QLabel { color: white; background: #c62828; font-weight: bold; }") : QString());
    }
    arrange();
}

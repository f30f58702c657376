/*
 * Shows a link's state in a status bar: connection or replay, counters, frame rate and the age of
 * the last frame. The setters store what they are told, and refresh() turns it into label texts,
 * both on a timer and at the end of the state changes; setCounters() leaves the showing to the
 * timer. latest holds the newest counters and base their values at the start of a session, and the
 * counters shown are the difference. order lists the labels from left to right for text() and
 * addField().
 */
#include "statusline.h"

#include "elidinglabel.h"
#include "linkaddress.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>

namespace {

// The port box and the tooltip show the whole name; the state leaves room for the counters.
constexpr int portWidthPx = 120;
constexpr int rateSampleMs = 1000;

} // namespace

StatusLine::StatusLine(QStatusBar *bar, Fields fields, bool records)
    : QObject(bar)
    , bar(bar)
    , fields(fields)
    , records(records)
{
    // Registered by name so that LinkCounters can travel through queued signals between threads.
    qRegisterMetaType<LinkCounters>("LinkCounters");

    // When the bar is too narrow for every field, the state and the age give way, with an
    // ellipsis, and the counters stay whole.
    stateLabel = addLabel(true);
    bytesLabel = addLabel();
    framesLabel = addLabel();
    rateLabel = addLabel();
    // A field that is not asked for gets no label, which is why refresh() checks these three
    // pointers before use.
    if (fields.testFlag(CrcErrors))
        crcLabel = addLabel();
    if (fields.testFlag(EndErrors))
        endLabel = addLabel();
    if (fields.testFlag(Resyncs))
        resyncLabel = addLabel();
    ageLabel = addLabel(true);

    timer.setInterval(refreshMs);
    connect(&timer, &QTimer::timeout, this, &StatusLine::refresh);
    timer.start();
    sinceFrame.start();
    // refresh() reads this clock on each call, so it has to run before the first one below.
    rateClock.start();
    refresh();
}

// Adds the label to the bar and to order together; addField() relies on both having the same
// sequence.
QLabel *StatusLine::addLabel(bool mayShrink)
{
    QLabel *label = mayShrink ? new ElidingLabel(bar) : new QLabel(bar);
    bar->addWidget(label);
    order.append(label);
    return label;
}

QLabel *StatusLine::addField()
{
    // Before the age, which is the last field; QStatusBar places by index.
    auto *label = new QLabel(bar);
    // The age label's place in order serves as its index in the bar, which holds as long as nobody
    // else puts widgets before it. Fields added one after another keep the order of their calls.
    const int index = order.indexOf(ageLabel);
    bar->insertWidget(index, label);
    order.insert(index, label);
    return label;
}

QString StatusLine::shortenedPort()
{
    // Eliding measures the name over and over, and the line is refreshed four times a second;
    // the result changes only with the name or the font.
    if (shortPortOf != port || shortPortFont != stateLabel->font() || shortPort.isNull()) {
        shortPortOf = port;
        shortPortFont = stateLabel->font();
        shortPort = stateLabel->fontMetrics().elidedText(port, Qt::ElideMiddle, portWidthPx);
    }
    return shortPort;
}

// Empty fields, such as the age while disconnected, are skipped, so no separator stands next to
// another.
QString StatusLine::text() const
{
    QStringList parts;
    for (const QLabel *label : order) {
        if (!label->text().isEmpty())
            parts << label->text();
    }
    return parts.join(QStringLiteral(" | "));
}

// sinceFrame restarts on connecting, so a new link has silenceMs to bring its first frame before
// the warning shows.
bool StatusLine::warnsNoData() const
{
    return link == Link::Connected && sinceFrame.elapsed() > silenceMs;
}

// The incoming counters run on across sessions, so the start values are subtracted: with 500
// frames in base and 620 in latest, the line shows 120.
LinkCounters StatusLine::sinceConnect() const
{
    LinkCounters c;
    c.bytes = latest.bytes - base.bytes;
    c.frames = latest.frames - base.frames;
    c.crcErrors = latest.crcErrors - base.crcErrors;
    c.endErrors = latest.endErrors - base.endErrors;
    c.resyncs = latest.resyncs - base.resyncs;
    return c;
}

void StatusLine::setCounters(const LinkCounters &counters)
{
    // Only a changed frame count restarts the age; the same counters reported again let it grow.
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
        // Connecting after a loss keeps base, so the counters run on over the break. Only a start
        // from the disconnected state or from a replay counts from zero.
        if (link == Link::Disconnected || link == Link::Replay) {
            base = latest;
            framesSeen = false;
            rate = 0;
        }
        // A repeated call on a live link must not restart the clock, or it would hide a silence.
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
    // A replay counts from zero, whatever the state before it.
    base = latest;
    framesSeen = false;
    rate = 0;
    link = Link::Replay;
    port = name;
    replayPermille = 0;
    refresh();
}

void StatusLine::setReplayProgress(int permille)
{
    // Kept outside a replay too, but setReplaying() sets it back to zero.
    replayPermille = qBound(0, permille, 1000);
    if (link == Link::Replay)
        refresh();
}

void StatusLine::setReplayEnded()
{
    // An end that arrives after a connection or a loss has taken over must not overwrite that
    // state.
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
        stateLabel->setText(tr("Отключено"));
        stateLabel->setToolTip(QString());
        break;
    case Link::Connected:
        if (LinkAddress::isNetwork(port)) {
            stateLabel->setText(tr("Подключено: %1, настройки линии задаёт сервер").arg(shortenedPort()));
            stateLabel->setToolTip(tr("%1: сетевой порт, настройки линии задаёт сервер").arg(port));
        } else {
            stateLabel->setText(tr("Подключено: %1").arg(shortenedPort()));
            stateLabel->setToolTip(port);
        }
        break;
    case Link::Replay:
        // Integer division drops the tenths: 457 permille shows as 45%.
        stateLabel->setText(tr("Воспроизведение %1%: %2")
                                    .arg(replayPermille / 10)
                                    .arg(shortenedPort()));
        stateLabel->setToolTip(port);
        break;
    case Link::Lost:
        stateLabel->setText(tr("Связь потеряна: %1").arg(lostReason));
        stateLabel->setToolTip(port);
        break;
    }

    bytesLabel->setText(tr("Байт: %1").arg(c.bytes));
    framesLabel->setText(records ? tr("Записей: %1").arg(c.frames) : tr("Кадров: %1").arg(c.frames));

    // refresh() runs more often than the rate is sampled, so in between the last value stands.
    // Dividing by the measured time evens out a late timer: 30 frames in 1200 ms give 25 per
    // second. The sample uses latest rather than c, so a moved base cannot make it jump.
    const qint64 sampleMs = rateClock.elapsed();
    if (sampleMs >= rateSampleMs) {
        rate = double(latest.frames - rateFrames) * 1000.0 / double(sampleMs);
        rateFrames = latest.frames;
        rateClock.restart();
    }
    // Without a running link or replay the rate drops to zero at once instead of holding the last
    // sample.
    const double shownRate = link == Link::Connected || link == Link::Replay ? rate : 0.0;
    rateLabel->setText((records ? tr("%1 зап/с") : tr("%1 кадр/с")).arg(QString::number(shownRate, 'f', 0)));

    if (crcLabel)
        crcLabel->setText(tr("Ошибки CRC: %1").arg(c.crcErrors));
    if (endLabel)
        endLabel->setText(tr("Ошибки конца: %1").arg(c.endErrors));
    if (resyncLabel)
        resyncLabel->setText(tr("Ресинхр.: %1").arg(c.resyncs));

    if (warnsNoData()) {
        // Bytes that decode to nothing (a wrong device, a wrong speed) are not a silent line.
        const bool bytesFlow = sinceBytes.isValid() && sinceBytes.elapsed() <= silenceMs;
        // Whole seconds, rounded down: 7900 ms shows as 7.
        ageLabel->setText(bytesFlow ? tr("Нет верных кадров %1 с").arg(sinceFrame.elapsed() / 1000)
                                    : tr("Нет данных %1 с").arg(sinceFrame.elapsed() / 1000));
        ageLabel->setStyleSheet(QStringLiteral("QLabel { color: white; background: #c62828; font-weight: bold; }"));
    } else {
        // Takes the warning colours off again once frames arrive or the link is no longer
        // connected.
        ageLabel->setStyleSheet(QString());
        // Before the session's first frame the clock only measures the time since connecting, so
        // no age is shown.
        if (link == Link::Connected && framesSeen)
            ageLabel->setText(tr("Последний кадр: %1 с назад")
                                      .arg(QString::number(double(sinceFrame.elapsed()) / 1000.0, 'f', 1)));
        else
            ageLabel->setText(QString());
    }
}

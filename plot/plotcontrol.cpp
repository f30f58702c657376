// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plotcontrol.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QSvgGenerator>
#include <QTemporaryDir>

#include <cmath>

#include "files/atomicfile.h"
#include "files/savename.h"

namespace {

// Gives a plot its pause, fit, follow, reset, clear and save actions, with the keys for them, and
// writes its picture to a file. Actions, double clicks and callers meet in the same methods, which
// change the state or the axis ranges and then go through requestReplot. That either asks a pacer
// for a picture or queues a replot. Following refits the value axes before a picture, from
// beforeReplot or, when paced, from beforePicture. An application-wide event filter lets a widget
// reached by keyboard keep the plot's keys. Saving draws the picture in memory before any target
// file is touched.
QString shown(const QString &fileName)
{
    return QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
}

// Has to name the same keys as the shortcuts set in the constructor: eventFilter holds back only
// what is listed here. The keypad flag is ignored, while Ctrl, Shift or Alt make it another key.
bool isPlotKey(const QKeyEvent *key)
{
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    return key->key() == Qt::Key_Space || key->key() == Qt::Key_F || key->key() == Qt::Key_R;
}

// A flat or single-valued series still gets a range a curve can be seen in.
QCPRange padded(const QCPRange &range)
{
    const double span = range.upper - range.lower;
    // 0 to 10 becomes -0.5 to 10.5; a flat 100 becomes 95 to 105; a flat 0 becomes -1 to 1.
    const double pad = span > 0 ? span * 0.05 : qMax(1.0, std::abs(range.lower) * 0.05);
    return QCPRange(range.lower - pad, range.upper + pad);
}

} // namespace

PlotControl::PlotControl(QCustomPlot *plot, QObject *parent)
    : QObject(parent)
    , plot(plot)
{
    // A click on the plot takes the focus, and with it the keys, back from a field reached by Tab.
    if (plot->focusPolicy() == Qt::NoFocus)
        plot->setFocusPolicy(Qt::ClickFocus);

    mark = new QCPItemText(plot);
    if (plot->layer(QStringLiteral("overlay")))
        mark->setLayer(QStringLiteral("overlay"));
    mark->setClipToAxisRect(false);
    mark->position->setType(QCPItemPosition::ptAxisRectRatio);
    mark->position->setAxisRect(plot->axisRect());
    // Ratio (1, 0) is the top right corner of the axis rect, and the alignment below puts the
    // mark's own top right corner there, so it grows inwards.
    mark->position->setCoords(1, 0);
    mark->setPositionAlignment(Qt::AlignTop | Qt::AlignRight);
    mark->setPadding(QMargins(6, 3, 6, 3));
    mark->setText(tr("ПАУЗА (пробел — продолжить)"));
    QFont font = mark->font();
    font.setBold(true);
    mark->setFont(font);
    mark->setColor(QColor(160, 0, 0));
    mark->setPen(QPen(QColor(160, 0, 0)));
    mark->setBrush(QColor(255, 255, 255, 220));
    mark->setSelectable(false);
    mark->setVisible(false);

    // Added to the plot with window context: the keys work wherever the focus is in the window.
    pauseAct = new QAction(tr("Пауза"), plot);
    pauseAct->setCheckable(true);
    pauseAct->setShortcut(QKeySequence(Qt::Key_Space));
    // triggered comes from the user only, not from setChecked, so setPaused can update the check
    // mark without being called again.
    connect(pauseAct, &QAction::triggered, this, &PlotControl::setPaused);

    fitAct = new QAction(tr("Вписать по данным"), plot);
    fitAct->setShortcut(QKeySequence(Qt::Key_F));
    connect(fitAct, &QAction::triggered, this, &PlotControl::fit);

    resetAct = new QAction(tr("Исходный вид"), plot);
    resetAct->setShortcut(QKeySequence(Qt::Key_R));
    connect(resetAct, &QAction::triggered, this, &PlotControl::resetView);

    saveAct = new QAction(tr("Сохранить изображение…"), plot);
    connect(saveAct, &QAction::triggered, this, &PlotControl::savePictureAs);

    followAct = new QAction(tr("Следить за данными"), plot);
    followAct->setObjectName(QStringLiteral("action_followData"));
    followAct->setCheckable(true);
    followAct->setToolTip(tr("Вписывать оси значений по данным при каждом обновлении графика"));
    // Unlike triggered, toggled also fires when code checks the action, so both ways lead to
    // setFollowing.
    connect(followAct, &QAction::toggled, this, &PlotControl::setFollowing);

    clearAct = new QAction(tr("Очистить график"), plot);
    clearAct->setObjectName(QStringLiteral("action_clearPlot"));
    connect(clearAct, &QAction::triggered, this, &PlotControl::clearRequested);

    for (QAction *action : {pauseAct, fitAct, resetAct, saveAct}) {
        action->setShortcutContext(Qt::WindowShortcut);
        plot->addAction(action);
    }
    connect(plot, &QCustomPlot::mouseDoubleClick, this, [this](QMouseEvent *event) {
        if (event->button() == Qt::LeftButton)
            fit();
    });
    // Focus can move to any widget of the program, so the filter sits on the application and not
    // on the plot.
    qApp->installEventFilter(this);
}

PlotControl::~PlotControl()
{
    qApp->removeEventFilter(this);
}

void PlotControl::setHomeAxes(const QList<QCPAxis *> &axes)
{
    // The ranges the axes have at this moment are what resetView returns to, so call this once
    // they are set up.
    home.clear();
    for (QCPAxis *axis : axes)
        home.append(qMakePair(axis, axis->range()));
}

void PlotControl::addToMenu(QMenu *menu) const
{
    menu->addAction(pauseAct);
    menu->addAction(fitAct);
    menu->addAction(followAct);
    menu->addAction(resetAct);
    menu->addAction(clearAct);
    menu->addAction(saveAct);
}

void PlotControl::requestReplot()
{
    // With a pacer the receiver of the signal decides when to draw. Otherwise queued replots asked
    // for in one pass of the event loop merge into one.
    if (paced)
        emit pictureWanted();
    else if (plot)
        plot->replot(QCustomPlot::rpQueuedReplot);
}

void PlotControl::setPaused(bool p)
{
    if (p == paused)
        return;
    // Stored before the signal goes out, so a receiver that calls setPaused with the same value
    // returns at once.
    paused = p;
    {
        const QSignalBlocker blocker(pauseAct);
        pauseAct->setChecked(p);
    }
    mark->setVisible(p);
    emit pausedChanged(p);
    // One picture for the mark; while paused, data no longer asks for any.
    requestReplot();
}

void PlotControl::togglePause()
{
    setPaused(!paused);
}

void PlotControl::fit()
{
    fitValueAxes();
    requestReplot();
}

void PlotControl::setFollowing(bool on)
{
    if (on == following)
        return;
    following = on;
    {
        const QSignalBlocker blocker(followAct);
        followAct->setChecked(on);
    }
    // Without a pacer, connected only while on: with following off, the pictures cost what they did.
    disconnect(followConnection);
    // beforeReplot comes before the picture is laid out, so the new ranges already count for the
    // picture being drawn.
    if (on && !paced && plot)
        followConnection = connect(plot, &QCustomPlot::beforeReplot, this, &PlotControl::follow);
    if (on)
        follow();
    emit followingChanged(on);
}

// Asking for a picture from within a replot does not go on forever: with unchanged data the next
// pass finds the ranges already fitted, fitValueAxes returns false and no further picture is asked
// for.
void PlotControl::follow()
{
    // A paused view stands still, and so do its axes.
    if (!paused && fitValueAxes())
        requestReplot();
}

// Stands in for the beforeReplot connection, which setFollowing does not make when paced. To be
// called ahead of each paced picture.
void PlotControl::beforePicture()
{
    if (following)
        follow();
}

void PlotControl::reportCleared(qint64 points)
{
    emit logLine(tr("График очищен: удалено точек: %1").arg(points));
    requestReplot();
}

// Joins the value ranges of the visible graphs per value axis, counting only points within the key
// range in view. Returns true only if some axis got a new range, which follow relies on to stop
// asking for pictures. Graphs at 0 to 4 and 2 to 10 on one axis give 0 to 10, padded to -0.5 to
// 10.5.
bool PlotControl::fitValueAxes()
{
    if (!plot)
        return false;
    QList<QCPAxis *> order;
    QList<QCPRange> ranges;
    for (int i = 0; i < plot->graphCount(); ++i) {
        QCPGraph *graph = plot->graph(i);
        if (!graph->visible() || !graph->keyAxis() || !graph->valueAxis())
            continue;
        bool found = false;
        const QCPRange range = graph->getValueRange(found, QCP::sdBoth, graph->keyAxis()->range());
        if (!found)
            continue;
        // order and ranges run in parallel: the range at an index belongs to the axis at that
        // index.
        const int at = order.indexOf(graph->valueAxis());
        if (at < 0) {
            order.append(graph->valueAxis());
            ranges.append(range);
        } else {
            ranges[at].expand(range);
        }
    }
    if (order.isEmpty())
        return false; // nothing in view: the ranges stay as they are
    bool changed = false;
    for (int n = 0; n < order.size(); ++n) {
        // Padded before comparing, because the axis holds the padded range from the last fit; the
        // bare data range would look like a change every time.
        ranges[n] = padded(ranges[n]);
        changed = changed || order[n]->range() != ranges[n];
    }
    if (!changed)
        return false;
    // Backwards, so that the grid ends up following the first graph's axis.
    for (int n = order.size() - 1; n >= 0; --n) {
        order[n]->setRange(ranges[n]);
        // setRange is silent when the range stays the same, so this also announces axes that did
        // not change and keeps the first axis the last one heard.
        emit order[n]->rangeChanged(order[n]->range());
    }
    return true;
}

void PlotControl::resetView()
{
    // Backwards as in fitValueAxes: the first home axis is announced last.
    for (int n = home.size() - 1; n >= 0; --n) {
        QCPAxis *axis = home[n].first;
        axis->setRange(home[n].second);
        // Announced even when unchanged, so that the axes following it take it over.
        emit axis->rangeChanged(axis->range());
    }
    emit viewReset();
    requestReplot();
}

PlotControl::PictureFormat PlotControl::formatOf(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return PictureFormat::Png;
    if (suffix == QLatin1String("pdf"))
        return PictureFormat::Pdf;
    if (suffix == QLatin1String("svg"))
        return PictureFormat::Svg;
    return PictureFormat::Unknown;
}

void PlotControl::savePictureAs()
{
    if (!plot)
        return;
    const QString png = tr("Изображение PNG (*.png)");
    const QString pdf = tr("Документ PDF (*.pdf)");
    const QString svg = tr("Рисунок SVG (*.svg)");
    if (lastFolder.isEmpty())
        lastFolder = QDir::currentPath();
    const QString suggested = QDir(lastFolder).filePath(SaveName::stamped(QStringLiteral("plot.png")));
    QString filter = png;
    QString name = QFileDialog::getSaveFileName(plot->window(), tr("Сохранить изображение графика"), suggested,
                                                png + QStringLiteral(";;") + pdf + QStringLiteral(";;") + svg, &filter);
    if (name.isEmpty())
        return;
    // Only the part after the last dot counts as a suffix, so "run.v2" is unknown and becomes
    // "run.v2.png" under the PNG filter.
    if (formatOf(name) == PictureFormat::Unknown)
        name += filter == pdf   ? QStringLiteral(".pdf")
                : filter == svg ? QStringLiteral(".svg")
                                : QStringLiteral(".png");
    lastFolder = QFileInfo(name).absolutePath();
    savePicture(name);
}

bool PlotControl::savePicture(const QString &fileName)
{
    const PictureFormat format = formatOf(fileName);
    // Logs the reason and returns false, so that each failing branch can report and leave in one
    // statement.
    auto fail = [&](const QString &why) {
        emit logLine(tr("Ошибка: изображение не сохранено: %1: %2").arg(shown(fileName), why));
        return false;
    };
    if (!plot)
        return fail(tr("нет графика"));
    if (format == PictureFormat::Unknown)
        return fail(tr("неизвестный формат, нужно .png, .pdf или .svg"));

    // Drawn whole in memory first: the savers report success even when the disk cut the file
    // short. The file is written only then, under a temporary name, and renamed when complete.
    const bool markShown = mark->visible();
    // A picture saved during a pause does not show the pause mark. Its visibility is put back
    // before the result is checked, so a failed drawing restores it too.
    mark->setVisible(false);
    const QByteArray picture = drawPicture(format);
    mark->setVisible(markShown);
    if (picture.isEmpty())
        return fail(tr("запись не удалась"));
    QString why;
    if (!AtomicFile::save(fileName, picture, &why))
        return fail(why);
    emit logLine(tr("Изображение сохранено: %1").arg(shown(fileName)));
    return true;
}

QByteArray PlotControl::drawPicture(PictureFormat format)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    switch (format) {
    case PictureFormat::Png: {
        // As QCustomPlot's savePng draws it: the plot's size, 96 dots per inch.
        QImage image = plot->toPixmap().toImage();
        // An inch is 0.0254 m: 96 / 0.0254 is 3779.5, cut to 3779.
        const int dotsPerMeter = int(96 / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        if (image.isNull() || !image.save(&out, "PNG"))
            return QByteArray();
        return bytes;
    }
    case PictureFormat::Pdf: {
        // QCustomPlot's PDF writer takes only a file name; it writes into a private folder, and
        // the file counts only with the end mark every PDF closes with.
        const QTemporaryDir folder;
        if (!folder.isValid())
            return QByteArray();
        const QString name = folder.filePath(QStringLiteral("plot.pdf"));
        if (!plot->savePdf(name))
            return QByteArray();
        // Declared after the folder and so destroyed before it: the file is closed by the time the
        // folder is removed with its contents.
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        bytes = file.readAll();
        // Trimmed first, since a line break may follow the end mark.
        return bytes.trimmed().endsWith("%%EOF") ? bytes : QByteArray();
    }
    case PictureFormat::Svg: {
        QSvgGenerator svg;
        svg.setOutputDevice(&out);
        svg.setSize(plot->size());
        // The same size as the drawing, so one SVG unit is one unit of the widget.
        svg.setViewBox(plot->rect());
        svg.setTitle(plot->window()->windowTitle());
        QCPPainter painter;
        if (!painter.begin(&svg))
            return QByteArray();
        plot->toPainter(&painter, plot->width(), plot->height());
        // The generator completes the document in end(), so the bytes are taken only after it
        // succeeds.
        return painter.end() ? bytes : QByteArray();
    }
    case PictureFormat::Unknown:
        break;
    }
    return QByteArray();
}

// Remembers the widget that got the focus by Tab or a label's shortcut. While it has the keys,
// Space, F and R go to it instead of the plot's actions: a check box reached by Tab is toggled by
// Space, and the plot is not paused. Widgets in other windows are left alone.
bool PlotControl::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Focus that returns for another reason, such as the window becoming active again, leaves
        // the remembered widget in place; only another widget taking the focus clears it.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
            keyboardFocus = qobject_cast<QWidget *>(watched);
        else if (watched != keyboardFocus)
            keyboardFocus = nullptr;
    } else if (event->type() == QEvent::ShortcutOverride && watched == keyboardFocus && plot && watched != plot.data()
               && keyboardFocus->window() == plot->window() && isPlotKey(static_cast<QKeyEvent *>(event))) {
        // Reached by Tab, a check box or a button takes its Space as usual; a click gives the
        // keys back to the plot.
        event->accept();
        // An accepted ShortcutOverride tells Qt to deliver the key as an ordinary press and not to
        // look for a shortcut.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

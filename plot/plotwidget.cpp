// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plotwidget.h"

#include "plot/plotlayer.h"
#include "plot/plotpaintbuffer.h"

PlotWidget::PlotWidget(QWidget *parent)
    : QCustomPlot(parent)
{
    // QCustomPlot makes its buffers at the start of each replot; they are swapped for ours
    // just before, so that the replot draws into them.
    connect(this, &QCustomPlot::beforeReplot, this, &PlotWidget::useOwnBuffers);
    useOwnBuffers();
    setupPaintBuffers();
}

int PlotWidget::buffersNeeded() const
{
    // As QCustomPlot shares them out: one at the bottom, one for each buffered layer and one for
    // the logical layers above each buffered one.
    int last = 0;
    for (int i = 0; i < mLayers.size(); ++i) {
        if (mLayers.at(i)->mode() != QCPLayer::lmBuffered)
            continue;
        ++last;
        if (i < mLayers.size() - 1 && mLayers.at(i + 1)->mode() == QCPLayer::lmLogical)
            ++last;
    }
    return last + 1;
}

QColor PlotWidget::opaqueBackground() const
{
    if (!mBackgroundPixmap.isNull() || mBackgroundBrush.style() != Qt::SolidPattern)
        return QColor();
    const QColor colour = mBackgroundBrush.color();
    return colour.alpha() == 255 ? colour : QColor();
}

void PlotWidget::useOwnBuffers()
{
    const QColor base = opaqueBackground();
    // The replot that follows hands the buffers to the layers and sizes them; made here, they are
    // all ours from its first picture on.
    const int needed = buffersNeeded();
    while (mPaintBuffers.size() < needed)
        mPaintBuffers.append(QSharedPointer<QCPAbstractPaintBuffer>(
                new PlotPaintBuffer(viewport().size(), mBufferDevicePixelRatio)));
    for (int i = 0; i < mPaintBuffers.size(); ++i) {
        auto *own = dynamic_cast<PlotPaintBuffer *>(mPaintBuffers.at(i).data());
        if (!own) {
            own = new PlotPaintBuffer(mPaintBuffers.at(i)->size(), mPaintBuffers.at(i)->devicePixelRatio());
            mPaintBuffers[i].reset(own);
        }
        own->setBase(i == 0 ? base : QColor());
    }
    // Covered edge to edge by the bottom buffer, the widget needs nothing painted beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent, baseIsOpaque());
}

bool PlotWidget::baseIsOpaque() const
{
    if (mPaintBuffers.isEmpty() || !opaqueBackground().isValid())
        return false;
    const auto *base = dynamic_cast<const PlotPaintBuffer *>(mPaintBuffers.first().data());
    return base && base->isOpaque();
}

PlotLayer *PlotWidget::addPartLayer(const QString &name, QCPLayer *below)
{
    if (!below || below->parentPlot() != this || layer(name))
        return nullptr;
    auto *part = new PlotLayer(this, name);
    mLayers.insert(below->index() + 1, part);
    updateLayerIndices();
    part->setMode(QCPLayer::lmBuffered);
    useOwnBuffers();
    setupPaintBuffers();
    return part;
}

void PlotWidget::setUnbuffered(bool on)
{
    unbuffered = on;
    update();
}

void PlotWidget::refresh()
{
    if (!unbuffered) {
        replot(QCustomPlot::rpQueuedRefresh);
        return;
    }
    // Those who follow the replots see this picture as one.
    emit beforeReplot();
    update();
    emit afterReplot();
}

bool PlotWidget::redrawLayerArea(QCPLayer *layer, const QRect &area)
{
    if (unbuffered)
        return false;
    auto *part = qobject_cast<PlotLayer *>(layer);
    if (!part || part->mode() != QCPLayer::lmBuffered || hasInvalidatedPaintBuffers())
        return false;
    const QSharedPointer<QCPAbstractPaintBuffer> buffer = part->buffer();
    auto *own = dynamic_cast<PlotPaintBuffer *>(buffer.data());
    // The bottom buffer holds other layers as well, and a buffer not yet swapped cannot be limited.
    if (!own || own->isOpaque() || buffer == mPaintBuffers.value(0))
        return false;
    const QRect shown = area & rect();
    if (shown.isEmpty())
        return true;
    own->setArea(shown);
    own->clear(Qt::transparent);
    part->drawToBuffer();
    own->setArea(QRect());
    own->setInvalidated(false);
    update(shown);
    return true;
}

void PlotWidget::paintEvent(QPaintEvent *event)
{
    if (unbuffered) {
        QCPPainter painter(this);
        if (!painter.isActive())
            return;
        if (mBackgroundBrush.style() != Qt::NoBrush)
            painter.fillRect(mViewport, mBackgroundBrush);
        // Lays the plot out and draws the background and every layer, as a replot would.
        draw(&painter);
        return;
    }
    if (!baseIsOpaque()) {
        QCustomPlot::paintEvent(event);
        return;
    }
    QCPPainter painter(this);
    if (!painter.isActive())
        return;
    // The bottom buffer already holds the background: no fill beneath it, and it is opaque, so
    // drawing it is a copy.
    for (const QSharedPointer<QCPAbstractPaintBuffer> &buffer : qAsConst(mPaintBuffers))
        buffer->draw(&painter);
}

#include "heightdecoder.h"

HeightDecoder::HeightDecoder(QObject *parent)
    : QObject(parent)
{
    settle.setSingleShot(true);
    settle.setInterval(settleMs);
    connect(&settle, &QTimer::timeout, this, &HeightDecoder::flush);
    reportLater.setSingleShot(true);
    // A coarse timer may fire up to 5% early, which would report twice within a second.
    reportLater.setTimerType(Qt::PreciseTimer);
    connect(&reportLater, &QTimer::timeout, this, &HeightDecoder::reportResyncs);
}

void HeightDecoder::feed(const QByteArray &chunk)
{
    if (chunk.isEmpty())
        return;
    pending.append(chunk);
    process();
    if (!pending.isEmpty() && pauseTimer)
        settle.start();
    else
        settle.stop();
}

void HeightDecoder::setPauseTimer(bool on)
{
    pauseTimer = on;
    if (!on)
        settle.stop();
}

void HeightDecoder::process()
{
    int at = 0;
    const auto *b = reinterpret_cast<const uchar *>(pending.constData());
    const int size = pending.size();
    while (at < size) {
        if (b[at] != leadByte) {
            // Not a record start: skipped until a lead byte comes.
            noteResync();
            ++at;
            continue;
        }
        if (size - at <= recordSize)
            break; // the record's end is not confirmed yet
        if (b[at + recordSize] == leadByte) {
            const int raw = b[at + 2] | (b[at + 3] << 8);
            hunting = false;
            aligned = true;
            ++recordCount;
            emit heightDecoded(float(raw) / 100.0f);
            at += recordSize;
        } else {
            // The stream disagrees with this lead byte: drop it and look at the next one.
            noteResync();
            ++at;
        }
    }
    pending.remove(0, at);
}

void HeightDecoder::flush()
{
    settle.stop();
    // A pause that ends exactly one record after its lead byte closes that record.
    if (pending.size() == recordSize && uchar(pending.at(0)) == leadByte) {
        const auto *b = reinterpret_cast<const uchar *>(pending.constData());
        const int raw = b[2] | (b[3] << 8);
        pending.clear();
        hunting = false;
        aligned = true;
        ++recordCount;
        emit heightDecoded(float(raw) / 100.0f);
    }
}

void HeightDecoder::reset()
{
    settle.stop();
    pending.clear();
    hunting = false;
    aligned = false;
}

void HeightDecoder::noteResync()
{
    if (hunting || !aligned)
        return;
    hunting = true;
    ++resyncCount;
    ++unreported;
    if (!sinceReport.isValid() || sinceReport.elapsed() >= resyncReportMs)
        reportResyncs();
    else if (!reportLater.isActive())
        reportLater.start(int(resyncReportMs - sinceReport.elapsed()));
}

void HeightDecoder::reportResyncs()
{
    if (unreported == 0)
        return;
    sinceReport.start();
    const int recent = unreported;
    unreported = 0;
    emit resyncReport(recent, resyncCount);
}

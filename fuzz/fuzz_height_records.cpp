// SPDX-License-Identifier: GPL-3.0-or-later
// The height decoder through the viewer window's received-chunk slot, offscreen. Checks, besides
// crashes: every height shown is one that some six-byte window of the input encodes, and the
// stream whole, byte by byte and in the input's chunks shows the same heights and label.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QSet>
#include <QTextEdit>

#include <cstdio>
#include <cstdlib>

#include "fuzz/chunkedinput.h"
#include "fuzz/chunkfeeder.h"
#include "pacing/pacedupdate.h"
#include "viewer/heightfeed.h"
#include "viewer/mainwindow.h"

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
}

MainWindow *window = nullptr;
ChunkFeeder *feeder = nullptr;
HeightFeed *decoder = nullptr;
QLabel *label = nullptr;
QCheckBox *logBox = nullptr;
QTextEdit *logPane = nullptr;

struct Shown
{
    QVector<double> heights;
    QString label;
    // A stall of the pause length between two chunks (a loaded machine) is a real pause to the
    // window, which closes the record before it; such a run cannot be compared with the others.
    bool paused = false;
    bool operator!=(const Shown &o) const { return heights != o.heights || label != o.label; }
};

// The label follows the pictures; show what waits for the next one now.
void showPending()
{
    for (PacedUpdate *update : window->findChildren<PacedUpdate *>())
        update->flush();
}

Shown run(const QVector<QByteArray> &chunks, bool logOn)
{
    window->ResetDecoding();
    showPending();
    label->setText(QString());
    if (!logPane->document()->isEmpty())
        logPane->clear();
    logBox->setChecked(logOn);
    bool paused = false;
    QElapsedTimer sinceChunk;
    for (const QByteArray &chunk : chunks) {
        if (sinceChunk.isValid() && sinceChunk.elapsed() >= HeightDecoder::settleMs - 2)
            paused = true;
        sinceChunk.start();
        feeder->feed(chunk);
    }
    // What the pause after the last byte would pass on, without waiting for it.
    decoder->flush();
    showPending();

    // Other lines (the resync reports) depend on the clock, so only the received-byte lines are counted.
    int rxLines = 0;
    if (!logPane->document()->isEmpty()) {
        for (const QString &line : logPane->toPlainText().split(QLatin1Char('\n')))
            rxLines += line.contains(QLatin1String(": RxByte:")) ? 1 : 0;
    }
    int nonEmpty = 0;
    for (const QByteArray &chunk : chunks)
        nonEmpty += chunk.isEmpty() ? 0 : 1;
    if (rxLines != (logOn ? nonEmpty : 0))
        fail("not one received-byte line per chunk");
    return Shown{window->plotValues(), label->text(), paused};
}

QApplication *application = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // With no zone set, every local-time read looks at the zone file again.
    qputenv("TZ", "UTC");
    // Never destroyed: Qt tears its platform down only partly at exit, which would read as a leak.
    application = new QApplication(*argc, *argv);
    window = new MainWindow;
    label = window->findChild<QLabel *>(QStringLiteral("label_distance"));
    logBox = window->findChild<QCheckBox *>(QStringLiteral("checkBox_LogRxByte_rs485"));
    logPane = window->findChild<QTextEdit *>(QStringLiteral("textEdit_log"));
    decoder = window->findChild<HeightFeed *>();
    if (!label || !logBox || !logPane || !decoder)
        fail("form objects missing");
    feeder = new ChunkFeeder;
    if (!feeder->attach(window, "on_logRx(QByteArray)"))
        fail("no received-chunk slot");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ChunkedInput input(data, size);
    // One sweep holds 1000 heights; a longer stream would wrap it and hide heights from the check.
    input.stream.truncate(999 * HeightDecoder::recordSize);

    QSet<float> encodable;
    const auto *b = reinterpret_cast<const uchar *>(input.stream.constData());
    for (int i = 0; i + HeightDecoder::recordSize <= input.stream.size(); ++i)
        encodable.insert(float(b[i + 2] + 256 * b[i + 3]) / 100.0f);

    const Shown whole = run(input.whole(), input.flag);
    for (double h : whole.heights) {
        if (!encodable.contains(float(h)))
            fail("a height no six bytes of the input encode");
    }
    const QString expectedLabel = whole.heights.isEmpty()
            ? QString()
            : QStringLiteral("Высота: %1 м").arg(QString::number(whole.heights.last(), 'f', 2));
    if (whole.label != expectedLabel)
        fail("label does not show the last height");
    const Shown bytes = run(input.byteByByte(), input.flag);
    if (!bytes.paused && bytes != whole)
        fail("byte-by-byte feed differs from the whole stream");
    const Shown chunked = run(input.chunked(), input.flag);
    if (!chunked.paused && chunked != whole)
        fail("chunked feed differs from the whole stream");
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The graph-file loader through the plotter's load slot, offscreen. Checks, besides crashes:
// exactly the records with a slot in 0..19 are loaded, in file order and bit for bit; a file
// that yields no point leaves the plot as it was; every graph shows its slot's points with a
// finite key, sorted; each load writes one log line.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QtEndian>

#include <qcustomplot.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "viewer_ext/graph_plotter.h"

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
}

QCustomPlot *plot = nullptr;
graph_plotter *plotter = nullptr;
QString fileName;

double floatAt(const uint8_t *p)
{
    const quint32 bits = qFromLittleEndian<quint32>(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return double(f);
}

bool sameBits(const QVector<double> &a, const QVector<double> &b)
{
    return a.size() == b.size() && std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(double)) == 0;
}

QApplication *application = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: Qt tears its platform down only partly at exit, which would read as a leak.
    application = new QApplication(*argc, *argv);
    plot = new QCustomPlot;
    plot->resize(400, 300);
    plotter = new graph_plotter;
    plotter->SetPlot(plot);
    const QString dir = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    fileName = QStringLiteral("%1/fuzz_graph_file_%2_graphs.bin").arg(dir).arg(getpid());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            fail("cannot write the input file");
    }

    // A known plot before the load: one point in slot 3.
    plotter->ResetGraphs();
    plotter->AddPointAtKey(3, 1.0, 2.0);

    QVector<double> keys[graph_plotter::graphCount];
    QVector<double> values[graph_plotter::graphCount];
    int expected = 0;
    for (size_t off = 0; off + 12 <= size; off += 12) {
        const qint32 slot = qFromLittleEndian<qint32>(data + off);
        if (slot < 0 || slot >= graph_plotter::graphCount)
            continue;
        keys[slot].append(floatAt(data + off + 4));
        values[slot].append(floatAt(data + off + 8));
        ++expected;
    }
    if (expected == 0) {
        keys[3] = {1.0};
        values[3] = {2.0};
    }

    int lines = 0;
    const QMetaObject::Connection counting =
            QObject::connect(plotter, &graph_plotter::appendLog, [&lines](const QString &) { ++lines; });
    plotter->on_loadGraphsFromFile(fileName);
    QObject::disconnect(counting);
    if (lines != 1)
        fail("not one log line per load");

    for (int i = 0; i < graph_plotter::graphCount; ++i) {
        if (!sameBits(plotter->keys(i), keys[i]) || !sameBits(plotter->values(i), values[i]))
            fail("loaded points differ from the file's records");
        if (expected == 0)
            continue;
        const QSharedPointer<QCPGraphDataContainer> shown = plotter->graph(i)->data();
        int finite = 0;
        for (double k : keys[i])
            finite += std::isfinite(k) ? 1 : 0;
        if (shown->size() != finite)
            fail("graph does not show its slot's points");
        for (int n = 1; n < shown->size(); ++n) {
            if (shown->at(n - 1)->key > shown->at(n)->key)
                fail("graph points out of key order");
        }
    }

    // Drawing odd values now and then; every time would make each run a hundred times slower.
    if (size > 0 && data[0] == 0x7F)
        plot->toPixmap(200, 150);
    return 0;
}

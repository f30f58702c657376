// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/viewer_ext/graphfilefixture.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>
#include <QtTest>

#include <cstring>

#include "viewer_ext/graphfile.h"

// Gives graph file tests a plotter in a temporary working folder, and builds the binary files they
// load: single records, files with keys out of order, and rows of file sizes. The working folder
// belongs to the whole process, so relative names lead into the temporary folder for as long as a
// fixture lives; isValid() tells whether the switch worked.
GraphFileFixture::GraphFileFixture()
    : previousDir(QDir::currentPath())
{
    valid = dir.isValid() && QDir::setCurrent(dir.path());
    plotter.SetPlot(&plot);
}

GraphFileFixture::~GraphFileFixture()
{
    // Members are destroyed after this body, so the temporary folder is no longer the current one
    // when it is removed.
    QDir::setCurrent(previousDir);
}

QByteArray graphRecord(qint32 slot, float key, float value)
{
    QByteArray r(12, 0);
    qToLittleEndian<qint32>(slot, r.data());
    quint32 bits;
    // The float's bits pass through an integer so that their byte order can be set whatever the
    // host's is.
    std::memcpy(&bits, &key, 4);
    qToLittleEndian<quint32>(bits, r.data() + 4);
    std::memcpy(&bits, &value, 4);
    qToLittleEndian<quint32>(bits, r.data() + 8);
    return r;
}

QByteArray readWholeFile(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void addKeyOrderRows()
{
    QTest::addColumn<int>("order");
    QTest::addRow("descending") << 0;
    QTest::addRow("shuffled") << 1;
    QTest::addRow("interleaved slots") << 2;
}

bool writeUnorderedGraphFile(const QString &path, int order, int count, QVector<int> *keysInFile)
{
    QVector<int> &keys = *keysInFile;
    keys.resize(count);
    // Descending from count - 1 to 0: a count of 4 gives 3, 2, 1, 0.
    for (int n = 0; n < count; ++n)
        keys[n] = count - 1 - n;
    if (order == 1) {
        // The fixed seed gives the same shuffle on each run.
        QRandomGenerator gen(7);
        for (int n = count - 1; n > 0; --n)
            std::swap(keys[n], keys[int(gen.bounded(n + 1))]);
    }
    QByteArray bytes;
    bytes.reserve(count * 12);
    for (int n = 0; n < count; ++n) {
        const int slot = order == 2 ? n % 2 : 1;
        // The value is the record's place in the file, so it still tells where a record came from
        // after sorting; key 3 is written as 0.375.
        bytes += graphRecord(slot, float(keys.at(n)) / 8, float(n));
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

void addFileSizeRows()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<bool>("loads");
    QTest::addRow("the limit") << GraphFile::maxPoints * 12 << true;
    QTest::addRow("one record more") << (GraphFile::maxPoints + 1) * 12 << false;
    QTest::addRow("2 GiB") << (qint64(2) << 30) << false;
    QTest::addRow("1 TiB") << (qint64(1) << 40) << false;
}

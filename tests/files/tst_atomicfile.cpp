// A file written whole or not at all: a write the system cuts short (a full disk, here a file-size
// limit any user may set) fails the save, leaves no file and gives the system's reason.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <memory>

#include "atomicfile.h"
#include "filesizelimit.h"

class tst_AtomicFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void wholeFileIsSaved();
    void shortWriteLeavesNoFile_data();
    void shortWriteLeavesNoFile();

private:
    QByteArray contents(const QString &name) const;
    std::unique_ptr<QTemporaryDir> dir;
};

void tst_AtomicFile::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

QByteArray tst_AtomicFile::contents(const QString &name) const
{
    QFile f(dir->filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void tst_AtomicFile::wholeFileIsSaved()
{
    const QByteArray bytes(10000, 'a');
    QString error;
    QVERIFY(AtomicFile::save(dir->filePath(QStringLiteral("a.txt")), bytes, &error));
    QCOMPARE(contents(QStringLiteral("a.txt")), bytes);
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.txt"});
}

void tst_AtomicFile::shortWriteLeavesNoFile_data()
{
    QTest::addColumn<int>("limit");    // the largest file the process may write
    QTest::addColumn<int>("pieces");   // 0: through save(), else write() that many times
    QTest::addColumn<bool>("earlier"); // a file of the name exists before the save
    QTest::addRow("nothing fits") << 0 << 0 << false;
    QTest::addRow("cut part-way") << 4096 << 0 << false;
    QTest::addRow("all but the last byte") << 9999 << 0 << false;
    QTest::addRow("an earlier file is kept") << 4096 << 0 << true;
    QTest::addRow("refused in the third of five writes") << 5000 << 5 << false;
    QTest::addRow("refused at the first of five writes") << 0 << 5 << true;
}

void tst_AtomicFile::shortWriteLeavesNoFile()
{
    QFETCH(int, limit);
    QFETCH(int, pieces);
    QFETCH(bool, earlier);
    const QString name = dir->filePath(QStringLiteral("data.csv"));
    if (earlier) {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("earlier\n") == 8);
    }
    QByteArray bytes(10000, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char('a' + i % 26);

    bool saved = true;
    QString error;
    bool laterWriteTaken = false;
    {
        FileSizeLimit small{rlim_t(limit)};
        QVERIFY(small.isActive());
        if (pieces == 0) {
            saved = AtomicFile::save(name, bytes, &error);
        } else {
            AtomicFile file(name);
            QVERIFY(file.open());
            const int size = bytes.size() / pieces;
            bool written = true;
            for (int i = 0; i < pieces; ++i) {
                const bool ok = file.write(bytes.mid(i * size, size));
                laterWriteTaken = laterWriteTaken || (!written && ok);
                written = written && ok;
            }
            QVERIFY(!written);
            saved = file.commit();
            error = file.error();
        }
    }
    QVERIFY(!saved);
    QVERIFY(!laterWriteTaken); // once refused, nothing after it counts as written
    QCOMPARE(error, QString::fromLocal8Bit(std::strerror(EFBIG)));
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden),
             earlier ? QStringList{"data.csv"} : QStringList());
    if (earlier)
        QCOMPARE(contents(QStringLiteral("data.csv")), QByteArray("earlier\n"));
}

QTEST_GUILESS_MAIN(tst_AtomicFile)
#include "tst_atomicfile.moc"

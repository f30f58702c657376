// SPDX-License-Identifier: GPL-3.0-or-later
// Saving a file whole under a name that someone else may use too: only a regular file that was
// there when the save began is ever replaced. A write the system cuts short (a full disk, here a
// file-size limit any user may set) fails the save, leaves no file and gives the system's reason.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "files/atomicfile.h"
#include "tests/support/filesizelimit.h"

namespace {

QByteArray contents(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

mode_t kindOf(const QString &name)
{
    struct stat info;
    return ::lstat(QFile::encodeName(name).constData(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

} // namespace

class tst_AtomicFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void whatStandsUnderTheName_data();
    void whatStandsUnderTheName();
    void nameTakenWhileSaving_data();
    void nameTakenWhileSaving();
    void newFileFollowsTheFileMask();
    void wholeFileIsSaved();
    void shortWriteLeavesNoFile_data();
    void shortWriteLeavesNoFile();

private:
    QString path(const QString &name) const { return folder->filePath(name); }
    QStringList entries() const
    {
        return QDir(folder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QScopedPointer<QTemporaryDir> folder;
};

void tst_AtomicFile::init()
{
    folder.reset(new QTemporaryDir);
    QVERIFY(folder->isValid());
}

void tst_AtomicFile::whatStandsUnderTheName_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("refusal"); // empty: saved
    QTest::addRow("nothing") << "none" << QString();
    QTest::addRow("regular file") << "file" << QString();
    QTest::addRow("link to a file") << "link"
                                    << "ссылка";
    QTest::addRow("link to nothing") << "dangling"
                                     << "ссылка";
    QTest::addRow("link to a device") << "devlink"
                                      << "ссылка";
    QTest::addRow("FIFO") << "fifo"
                          << "не обычный файл";
    QTest::addRow("folder") << "folder"
                            << "не обычный файл";
    QTest::addRow("device node") << "device"
                                 << "не обычный файл";
}

// A link is never followed, a FIFO never opened (it would block), a device or a folder never
// replaced; the refusal leaves nothing behind.
void tst_AtomicFile::whatStandsUnderTheName()
{
    QFETCH(QString, kind);
    QFETCH(QString, refusal);
    QString name = path(QStringLiteral("out.csv"));
    const QString target = path(QStringLiteral("target"));
    QVERIFY(writeFile(target, "target"));
    if (kind == QLatin1String("file"))
        QVERIFY(writeFile(name, "old"));
    else if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(target, name));
    else if (kind == QLatin1String("dangling"))
        QVERIFY(QFile::link(path(QStringLiteral("missing")), name));
    else if (kind == QLatin1String("devlink"))
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), name));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(name));
    else if (kind == QLatin1String("device")) {
        // Root makes a node of its own (the null device's numbers); anyone else tries the system's,
        // which only root could replace were the check broken.
        if (::geteuid() == 0)
            QCOMPARE(::mknod(QFile::encodeName(name).constData(), S_IFCHR | 0600, makedev(1, 3)), 0);
        else
            name = QStringLiteral("/dev/null");
    }
    const mode_t before = kindOf(name);
    const QStringList entriesBefore = entries();

    QString error;
    const bool saved = AtomicFile::save(name, "new bytes\n", &error);
    QCOMPARE(saved, refusal.isEmpty());
    if (saved) {
        QCOMPARE(contents(name), QByteArray("new bytes\n"));
        QCOMPARE(kindOf(name), mode_t(S_IFREG));
    } else {
        QVERIFY2(error.contains(refusal), qPrintable(error));
        QCOMPARE(kindOf(name), before);
        QCOMPARE(entries(), entriesBefore);
    }
    QCOMPARE(contents(target), QByteArray("target"));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("missing"))));
}

void tst_AtomicFile::nameTakenWhileSaving_data()
{
    QTest::addColumn<bool>("existedAtStart");
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("saved");
    QTest::addRow("free name, still free") << false << "nothing" << true;
    QTest::addRow("free name, another window saved there") << false << "new file" << false;
    QTest::addRow("free name, a link put there") << false << "link" << false;
    QTest::addRow("the file the dialog asked about") << true << "nothing" << true;
    QTest::addRow("that file replaced by another's") << true << "new file" << false;
    QTest::addRow("that file removed") << true << "removed" << true;
}

// The dialog asked about the file that was there when the save began; a file that appeared
// under the name afterwards belongs to someone who was not asked.
void tst_AtomicFile::nameTakenWhileSaving()
{
    QFETCH(bool, existedAtStart);
    QFETCH(QString, meanwhile);
    QFETCH(bool, saved);
    const QString name = path(QStringLiteral("picture.png"));
    if (existedAtStart)
        QVERIFY(writeFile(name, "asked about"));

    AtomicFile file(name);
    QVERIFY(file.open());
    QVERIFY(file.write("ours"));
    QByteArray theirs;
    if (meanwhile == QLatin1String("new file")) {
        theirs = "another window's";
        // Written beside and renamed, as a save does: a new file under the name.
        QVERIFY(writeFile(path(QStringLiteral("other")), theirs));
        QCOMPARE(::rename(QFile::encodeName(path(QStringLiteral("other"))).constData(),
                          QFile::encodeName(name).constData()),
                 0);
    } else if (meanwhile == QLatin1String("link")) {
        QVERIFY(QFile::link(path(QStringLiteral("elsewhere")), name));
    } else if (meanwhile == QLatin1String("removed")) {
        QVERIFY(QFile::remove(name));
    }
    const mode_t kindBefore = kindOf(name);
    QCOMPARE(file.commit(), saved);
    if (saved) {
        QCOMPARE(contents(name), QByteArray("ours"));
    } else {
        QVERIFY2(file.error().contains(QStringLiteral("появился")), qPrintable(file.error()));
        QCOMPARE(kindOf(name), kindBefore);
        if (!theirs.isEmpty())
            QCOMPARE(contents(name), theirs);
    }
    // No temporary file stays either way.
    QCOMPARE(entries().filter(QStringLiteral(".picture.png")), QStringList());
}

void tst_AtomicFile::newFileFollowsTheFileMask()
{
    const mode_t mask = ::umask(022);
    const QString name = path(QStringLiteral("report.txt"));
    QString error;
    QVERIFY2(AtomicFile::save(name, "x", &error), qPrintable(error));
    ::umask(mask);
    QCOMPARE(QFileInfo(name).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadOwner),
             QFile::ReadOther | QFile::ReadOwner);
}

void tst_AtomicFile::wholeFileIsSaved()
{
    const QByteArray bytes(10000, 'a');
    QString error;
    QVERIFY(AtomicFile::save(path(QStringLiteral("a.txt")), bytes, &error));
    QCOMPARE(contents(path(QStringLiteral("a.txt"))), bytes);
    QCOMPARE(entries(), QStringList{"a.txt"});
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
    const QString name = path(QStringLiteral("data.csv"));
    if (earlier)
        QVERIFY(writeFile(name, "earlier\n"));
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
    QCOMPARE(entries(), earlier ? QStringList{"data.csv"} : QStringList());
    if (earlier)
        QCOMPARE(contents(name), QByteArray("earlier\n"));
}

QTEST_GUILESS_MAIN(tst_AtomicFile)
#include "tst_atomicfile.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// A recording's name belongs to one recorder: a second window or program choosing it is refused,
// and a file that appears under it while recording is never replaced.
#include <QtTest>

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "capture/capturereader.h"
#include "capture/capturerecorder.h"

namespace {

QByteArray contents(const QString &name)
{
    // The marker keeps a file that cannot be opened apart from an empty one in the comparisons.
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The bytes of the one record a recording holds, or what went wrong.
QByteArray recorded(const QString &name)
{
    CaptureReader reader;
    CaptureReader::Record r;
    // Only the first record is read. A file that does not open and one without a record give the
    // same text, which no test records as data.
    if (!reader.open(name) || !reader.next(&r))
        return QByteArray("<no record>");
    return r.bytes;
}

// Another program's recorder: its temporary file, locked as a recorder locks it.
class OtherProgram
{
public:
    explicit OtherProgram(const QString &part)
    {
        // flock() locks belong to the open file and not to the process, so this separate open()
        // conflicts with a recorder in the same test program just as another process would.
        fd = ::open(QFile::encodeName(part).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // LOCK_NB makes a lock held elsewhere fail at once instead of hanging the test.
        locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~OtherProgram()
    {
        // Closing the descriptor also releases the lock; the file itself stays.
        if (fd >= 0)
            ::close(fd);
    }
    // Tests check this first, since without the lock a refusal would prove nothing.
    bool locked = false;

private:
    int fd = -1;
};

} // namespace

class tst_CaptureRecorder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void oneNameOneRecorder_data();
    void oneNameOneRecorder();
    void nameAtTheEnd_data();
    void nameAtTheEnd();

private:
    QString path(const QString &name) const { return dir->filePath(name); }
    QStringList entries() const { return QDir(dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

    QScopedPointer<QTemporaryDir> dir;
};

// Called before each data row too, so each row starts with an empty directory.
void tst_CaptureRecorder::init()
{
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
}

void tst_CaptureRecorder::oneNameOneRecorder_data()
{
    // `first` says who already records under the name when the second window tries.
    QTest::addColumn<QString>("first");
    QTest::addRow("another window of this program") << "window";
    QTest::addRow("another program") << "program";
    QTest::addRow("another program, beside a crash's .part") << "program after crash";
}

void tst_CaptureRecorder::oneNameOneRecorder()
{
    QFETCH(QString, first);
    const QString name = path("rx.vcap");
    CaptureRecorder window1;
    // Declared at this level so that the lock is held until the test function ends, through the
    // second window's attempt.
    QScopedPointer<OtherProgram> program;
    if (first == QLatin1String("window")) {
        QVERIFY(window1.start(name));
        window1.record("first window's", CaptureRecorder::stamp());
    } else {
        // This ".part" has no lock on it, as after a crash. The live recorder is then the one at
        // ".part2", and the second window must find it there and not stop at the first leftover.
        if (first == QLatin1String("program after crash"))
            QVERIFY(writeFile(name + ".part", "crashed"));
        program.reset(new OtherProgram(name + (first == QLatin1String("program") ? ".part" : ".part2")));
        QVERIFY(program->locked);
    }
    // Taken when the first recorder's files are in place, so the comparison below shows that a
    // refused start neither adds nor removes a file.
    const QStringList before = entries();

    CaptureRecorder window2;
    QSignalSpy log(&window2, &CaptureRecorder::logLine);
    QVERIFY(log.isValid());
    QVERIFY(!window2.start(name));
    QVERIFY(!window2.isRecording());
    QCOMPARE(log.count(), 1);
    const QString line = log.at(0).at(0).toString();
    QVERIFY2(line.contains(QStringLiteral("уже идёт запись")) && line.contains(QStringLiteral("rx.vcap")),
             qPrintable(line));
    QCOMPARE(entries(), before);

    if (first == QLatin1String("window")) {
        // The first window's recording ends under its name, whole.
        window2.stop();
        window1.stop();
        QCOMPARE(recorded(name), QByteArray("first window's"));
    }
}

void tst_CaptureRecorder::nameAtTheEnd_data()
{
    // `existedAtStart` puts a file under the name before the start, `appears` puts another one
    // there during the recording, and `named` is whether the recording gets its name in the end.
    QTest::addColumn<bool>("existedAtStart");
    QTest::addColumn<bool>("appears");
    QTest::addColumn<bool>("named");
    QTest::addRow("new name") << false << false << true;
    QTest::addRow("the file the dialog asked about") << true << false << true;
    QTest::addRow("a file appears under the new name") << false << true << false;
    QTest::addRow("the file asked about is replaced by another") << true << true << false;
}

// A recording replaces only what stood under its name when it began; otherwise it keeps its
// temporary name, and the line says where its bytes are.
void tst_CaptureRecorder::nameAtTheEnd()
{
    QFETCH(bool, existedAtStart);
    QFETCH(bool, appears);
    QFETCH(bool, named);
    const QString name = path("rx.vcap");
    if (existedAtStart)
        QVERIFY(writeFile(name, "asked about"));
    CaptureRecorder recorder;
    QSignalSpy log(&recorder, &CaptureRecorder::logLine);
    QVERIFY(log.isValid());
    QVERIFY(recorder.start(name));
    // Read while recording, because the checks after stop() need to know where the bytes were.
    const QString part = recorder.partName();
    recorder.record("ours", CaptureRecorder::stamp());
    if (appears) {
        QVERIFY(writeFile(path("other"), "someone else's"));
        // rename() puts a different file under the name in one step, rather than new contents into
        // the old file. The last row therefore shows that a name which existed at the start is not
        // enough for replacing what stands there now.
        QCOMPARE(::rename(QFile::encodeName(path("other")).constData(), QFile::encodeName(name).constData()), 0);
    }
    recorder.stop();
    QVERIFY(!recorder.isRecording());
    const QString line = log.last().at(0).toString();
    // With the name granted, the temporary file must be gone, so the bytes are not kept twice.
    if (named) {
        QCOMPARE(recorded(name), QByteArray("ours"));
        QVERIFY(!QFileInfo::exists(part));
        QVERIFY2(line.startsWith(QStringLiteral("Запись остановлена: ")), qPrintable(line));
    } else {
        // With the name refused, the other file is unchanged and the recording stays complete
        // under its temporary name, which the log line has to contain.
        QCOMPARE(contents(name), QByteArray("someone else's"));
        QCOMPARE(recorded(part), QByteArray("ours"));
        QVERIFY2(line.contains(QStringLiteral("не получила имя")) && line.contains(part), qPrintable(line));
    }
}

// An event loop without a display is enough here, as no widget is made.
QTEST_GUILESS_MAIN(tst_CaptureRecorder)
#include "tst_capturerecorder.moc"

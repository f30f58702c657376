#include "smalldisk.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <unistd.h>

namespace {

bool run(const QString &program, const QStringList &arguments, QString *output)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000)) {
        *output = program + QStringLiteral(" did not finish");
        return false;
    }
    *output = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

SmallDisk::SmallDisk(qint64 freeBytes)
{
    if (::geteuid() != 0) {
        why = QStringLiteral("mounting a small file system needs root");
        return;
    }
    if (!folder.isValid()) {
        why = QStringLiteral("no temporary folder");
        return;
    }
    QString output;
    if (!run(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=64k", "tmpfs", folder.path()}, &output)) {
        why = QStringLiteral("mount refused: ") + output;
        return;
    }
    mounted = true;
    // Filled until the system refuses, then given back what is to stay free.
    QFile filler(QDir(folder.path()).filePath(QLatin1String(fillerName)));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        why = filler.errorString();
        mounted = false;
        return;
    }
    const QByteArray block(1024, 'x');
    while (filler.write(block) == block.size()) {
    }
    filler.resize(qMax<qint64>(0, filler.size() - freeBytes));
}

SmallDisk::~SmallDisk()
{
    if (!mounted)
        return;
    QString output;
    run(QStringLiteral("umount"), {folder.path()}, &output);
}

bool SmallDisk::makeReadOnly()
{
    QString output;
    return mounted && run(QStringLiteral("mount"), {"-o", "remount,ro", folder.path()}, &output);
}

QStringList SmallDisk::files() const
{
    QStringList names = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeAll(QLatin1String(fillerName));
    return names;
}

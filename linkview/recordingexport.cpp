// SPDX-License-Identifier: GPL-3.0-or-later
#include "linkview/recordingexport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

// Runs the decoder as a child process that writes a recording as CSV, one export at a time.
// start() finds the program, builds its command line and returns without waiting; the end of the
// process, or its failure to start, leads to done(), which logs the result and emits finished().
// The output name is kept between the two.
RecordingExport::RecordingExport(QObject *parent)
    : QObject(parent)
{
    connect(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, &RecordingExport::done);
    connect(&process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // QProcess sends no finished() for a program that never started, so done() is called here.
        // After a crash finished() does come, and calling done() for that error too would report
        // it twice.
        if (error == QProcess::FailedToStart)
            done();
    });
}

QString RecordingExport::decoderPath()
{
    const QString name = QStringLiteral("vandor-decode");
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString &candidate : {here.filePath(name), here.filePath(QStringLiteral("../tools/") + name)}) {
        if (QFileInfo(candidate).isExecutable())
            return QFileInfo(candidate).absoluteFilePath();
    }
    return QStandardPaths::findExecutable(name);
}

bool RecordingExport::start(const QString &recording, const QStringList &deviceArguments, const QString &from,
                            const QString &to, const QString &output)
{
    const QString shown = QDir::toNativeSeparators(QFileInfo(output).absoluteFilePath());
    if (isRunning()) {
        emit logLine(tr("Ошибка: CSV не сохранён: %1: идёт предыдущий экспорт записи").arg(shown));
        return false;
    }
    const QString decoder = decoderPath();
    if (decoder.isEmpty()) {
        emit logLine(tr("Ошибка: CSV не сохранён: %1: программа vandor-decode не найдена").arg(shown));
        return false;
    }
    // Set after the running check, so that a refused call leaves the running export's name alone.
    outputName = output;
    QStringList arguments = deviceArguments;
    if (!from.isEmpty())
        arguments << QStringLiteral("--from") << from;
    if (!to.isEmpty())
        arguments << QStringLiteral("--to") << to;
    arguments << QStringLiteral("--output") << output << recording;
    process.setProgram(decoder);
    process.setArguments(arguments);
    process.start();
    return true;
}

void RecordingExport::done()
{
    const QString shown = QDir::toNativeSeparators(QFileInfo(outputName).absoluteFilePath());
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    // The start failure is tested as well, since a process that never ran has no exit code of its
    // own to go by.
    const bool ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
            && process.error() != QProcess::FailedToStart;
    if (ok) {
        // The header is not a data row.
        qint64 rows = -1;
        QFile csv(outputName);
        if (csv.open(QIODevice::ReadOnly)) {
            rows = 0;
            while (!csv.atEnd())
                rows += csv.readLine().isEmpty() ? 0 : 1;
            // A file of 101 lines gives 100 rows and an empty one 0; one that cannot be opened
            // keeps -1.
            rows = qMax<qint64>(0, rows - 1);
        }
        emit logLine(tr("CSV сохранён: %1, строк данных: %2").arg(shown).arg(rows));
    } else {
        // The decoder's first line says why; its last one is the counts.
        const QString why = errors.isEmpty() ? process.errorString() : errors.split(QLatin1Char('\n')).first();
        emit logLine(tr("Ошибка: CSV не сохранён: %1: %2").arg(shown, why));
    }
    emit finished(ok);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/csvcheck.h"

#include <QJsonDocument>
#include <QProcess>

// Runs a Python script on the file and returns the JSON object it prints; interpreter and script
// paths are fixed at build time by macros. On failure the result is empty and `error` says why.
QJsonObject CsvCheck::read(const QString &fileName, QString *error)
{
    QProcess python;
    python.start(QStringLiteral(CSVCHECK_PYTHON), {QStringLiteral(CSVCHECK_PY), fileName});
    // The exit code means something only after a normal exit, so it is tested last.
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        *error = QStringLiteral("python3 failed: ") + python.errorString() + QLatin1Char(' ')
                + QString::fromLocal8Bit(python.readAllStandardError());
        return QJsonObject();
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(python.readAllStandardOutput(), &parse);
    if (!doc.isObject()) {
        *error = QStringLiteral("no JSON from the checker: ") + parse.errorString();
        return QJsonObject();
    }
    return doc.object();
}

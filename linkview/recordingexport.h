// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef RECORDINGEXPORT_H
#define RECORDINGEXPORT_H

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// A recording, whole or a range of it, as CSV: the rows vandor-decode writes for it (one per frame
// or record), written by vandor-decode itself beside the program, so that the window's export and
// the headless one are the same file. Runs without holding the window; one log line at the end.
class RecordingExport : public QObject
{
    Q_OBJECT

public:
    explicit RecordingExport(QObject *parent = nullptr);

    // The decoder beside the program (an installation's bin/, a build tree's tools/), or on the PATH.
    static QString decoderPath();

    // `from` and `to` as vandor-decode takes them; empty for the recording's start or end. False,
    // with a log line, when the decoder cannot be started or one is still running.
    bool start(const QString &recording, const QStringList &deviceArguments, const QString &from, const QString &to,
               const QString &output);
    bool isRunning() const { return process.state() != QProcess::NotRunning; }

signals:
    void logLine(QString text);
    void finished(bool ok);

private:
    void done();

    QProcess process;
    QString outputName;
};

#endif // RECORDINGEXPORT_H

// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DECODEOPTIONS_H
#define DECODEOPTIONS_H

#include <QString>
#include <QStringList>

// What vandor-decode was asked to do, checked.
struct DecodeOptions
{
    enum Device { Tracker, Height };

    Device device = Tracker;
    QString input; // a file, "-" for standard input; empty with a port
    QString port;
    QString record; // a recording of what the port brings
    QString output; // empty: standard output
    bool failures = false;
    bool raw = false; // read the input as raw bytes even where it looks like a recording
    // Rows of a recording from and to these moments only (see CaptureTime); empty: its start, its end.
    QString from;
    QString to;

    // False with a message in *error (exit status 2), or with *text set for --help and --version
    // (exit status 0).
    static bool parse(const QStringList &arguments, DecodeOptions *options, QString *error, QString *text);

    // False with a message when the files named would overwrite each other: an output that is the
    // input (also by another name, or as standard input or output), or --record and --output on
    // one file. Exit status 2, like an error of parse().
    bool checkFiles(QString *error) const;
};

#endif // DECODEOPTIONS_H

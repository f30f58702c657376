// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SIMOPTIONS_H
#define SIMOPTIONS_H

#include <QString>
#include <QStringList>

#include "tools/devsim/devicemodel.h"

// What the simulator was asked to do, checked and with defaults filled in.
struct SimOptions
{
    DeviceModel::Kind device = DeviceModel::Tracker;
    QString port;
    bool toStdout = false;
    // Serves the stream to TCP clients on this port instead (0: not).
    quint16 listenPort = 0;
    QString listenHost;
    double rate = 0;      // messages per second
    bool maxRate = false; // as fast as the serial line carries them
    int objects = 3;
    double badCrc = 0;
    double badEnd = 0;
    double stray = 0;
    double loseByte = 0;
    double fakeFrames = 0;
    bool randomChunks = false;
    int evenBytes = 0; // > 0: written evenly in pieces of this many bytes at the line's pace
    QString replay;
    double byteRate = 0; // replay speed of a raw file; 0 = the line's rate
    bool byteRateSet = false;
    bool loop = false;
    qint64 count = -1;
    double duration = -1;
    quint32 seed = 1;

    // Bytes per second that 115200 baud carries: 11 bits a byte with two stop bits, 10 with one.
    double lineByteRate() const;

    // Parses the command line; on failure returns false with a message in *error.
    // *helpText is set when --help or --version was given: the text to print.
    static bool parse(const QStringList &arguments, SimOptions *options, QString *error, QString *helpText);
};

#endif // SIMOPTIONS_H

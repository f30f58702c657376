// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PROGRAMUNDERTEST_H
#define PROGRAMUNDERTEST_H

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

#include "tools/devsim/devicemodel.h"

// The window of the program a test binary is built against; each binary links one program's
// library, so the name binds to that program's class.
class MainWindow;

// What the tests built once per program need to know of the program under test: the names in its
// form, the bytes its device sends and how its window reports them. Each program's test folder fills
// one (programundertest.cpp); a test source reads it instead of naming either program.
struct ProgramUnderTest
{
    // Who it is: the executable's and the settings file's name, the title the About box gives, the
    // line it opens.
    QString name;
    // The program's executable in the build.
    QString executable;
    QString title;
    QString lineCode;
    int lineBytesPerSecond = 0;
    // The simulator's arguments that play this program's device.
    QStringList simulatorDevice;
    DeviceModel::Kind kind = DeviceModel::Tracker;

    // Object names in the form.
    QString portBox;
    QString scanButton;
    QString connectButton;
    QString logBox;
    QString reading;
    QString plot;
    // The table of readings; empty where the window has none.
    QString table;
    // Besides the reading, the widget that is dimmed when the readings are old.
    QString markedWhenOld;
    // Controls of this window alone that Tab must reach.
    QStringList ownControls;
    // Check boxes of this window alone that the settings remember, and whether what they control
    // follows them (asked after a restart with all of them ticked).
    QStringList rememberedBoxes;
    std::function<bool(const MainWindow *)> rememberedBoxesTakeEffect;

    // What the device sends. A frame is a tracker frame or a height record; a message is what one
    // measurement sends (for the simulator with a given number of objects).
    std::function<QByteArray(int i)> validFrame;
    // The bytes of a frame cut short, as a pulled line leaves one.
    int cutFrameBytes = 0;
    // Valid frames full of 0xFF, the byte telnet doubles.
    std::function<QByteArray(int i)> escapedFrame;
    // One whole measurement with something in every field the window shows.
    std::function<QByteArray(int i)> measurement;
    std::function<int(int objects)> framesPerMessage;
    // A frame is confirmed only by the start of the next one (height records): garbage right after
    // one drops it.
    bool frameNeedsFollower = false;

    // What the window shows.
    // The log line of a connection that opened.
    QRegularExpression connectedLine;
    bool isConnectedLine(const QString &line) const { return connectedLine.match(line).hasMatch(); }
    // Checksum and end-sequence errors counted and shown; otherwise resyncs.
    bool countsChecksums = false;
    // The kind of a CSV export's suggested name, after the date and time.
    QString csvKind;
    // The height axis's label by interface language.
    QMap<QString, QString> heightAxis;
    // The form's start size: of the window, or with startSizeIsCentral of the part below the menu bar.
    QSize startSize;
    bool startSizeIsCentral = false;
    // The main curve's values in order.
    std::function<QVector<double>(const MainWindow *)> plottedValues;

    // vandor-decode on this program's recording: the counts it prints, in named groups after the
    // window's counters (bytes, frames, endErrors, crcErrors, resyncs), and the main curve's values
    // read off its CSV rows.
    QRegularExpression decodeCounts;
    std::function<QVector<double>(const QList<QByteArray> &rows)> decodedValues;
    // A noisy recording of some seconds: its messages, and at least how many values reach the curve.
    int recordingMessages = 0;
    int recordingValuesAtLeast = 0;
};

const ProgramUnderTest &programUnderTest();

#endif

// SPDX-License-Identifier: GPL-3.0-or-later
// viewer as the tests built once per program see it.
#include "tests/support/programundertest.h"

#include "tools/devsim/deviceframes.h"
#include "viewer/mainwindow.h"

namespace {

// Describes viewer to tests shared by several programs: its widget names, texts and line settings,
// makers of its records, and how to read back what it plotted or decoded. describe() fills one
// ProgramUnderTest, and programUnderTest() hands out that single object.
ProgramUnderTest describe()
{
    ProgramUnderTest p;
    p.name = QStringLiteral("viewer");
    p.executable = QStringLiteral(PROGRAM_PATH);
    p.title = QStringLiteral("Vandor Viewer");
    p.lineCode = QStringLiteral("8N1");
    // In 8N1 a byte takes ten bits with its start and stop bit: 115200 / 10 = 11520 bytes per
    // second.
    p.lineBytesPerSecond = 115200 / 10;
    p.simulatorDevice = QStringList{"--device", "viewer"};
    p.kind = DeviceModel::Height;

    p.portBox = QStringLiteral("comboBox_list_port");
    p.scanButton = QStringLiteral("toolButton_scan_port_rs485");
    p.connectButton = QStringLiteral("pushButton_connect_to_rs485");
    p.logBox = QStringLiteral("checkBox_LogRxByte_rs485");
    p.reading = QStringLiteral("label_distance");
    p.plot = QStringLiteral("widget_plotter");
    p.markedWhenOld = QStringLiteral("radioButton_rx_byte_status");

    // Heights go from 1.00 to 40.99 in steps of 0.01 and start over after 4000 records: i = 250
    // gives 3.5, i = 4000 gives 1.0 again.
    p.validFrame = [](int i) { return DeviceFrames::heightRecord(1 + (i % 4000) / 100.0); };
    // Half of a record, which is 6 bytes long.
    p.cutFrameBytes = 3;
    p.escapedFrame = [](int i) { return DeviceFrames::heightRecord(i % 2 ? 655.35 : 2.55); };
    // Unlike validFrame this never wraps, so each record has a height of its own: i = 150 gives
    // 3.5.
    p.measurement = [](int i) { return DeviceFrames::heightRecord(2.0 + i / 100.0); };
    p.framesPerMessage = [](int) { return 1; };
    p.frameNeedsFollower = true;

    p.connectedLine = QRegularExpression(QStringLiteral("^Connected to "));
    p.countsChecksums = false;
    p.csvKind = QStringLiteral("heights.csv");
    p.heightAxis = {{"ru", QStringLiteral("Высота, м")}, {"en", QStringLiteral("Height, m")}};
    p.startSize = QSize(680, 460);
    p.startSizeIsCentral = true;
    p.plottedValues = [](const MainWindow *w) { return w->plotValues(); };

    p.decodeCounts = QRegularExpression(
            QStringLiteral("(?<bytes>\\d+) bytes, (?<frames>\\d+) records, (?<resyncs>\\d+) resyncs"));
    // The window keeps heights as float.
    p.decodedValues = [](const QList<QByteArray> &rows) {
        QVector<double> values;
        for (const QByteArray &row : rows) {
            const QList<QByteArray> f = row.split(',');
            // The kind is in the first column and the height in the fifth. value() returns an
            // empty array for a short row, so such a row is skipped rather than read out of range.
            if (f.value(0) == "height")
                values << double(f.value(4).toFloat());
        }
        return values;
    };
    p.recordingMessages = 900;
    p.recordingValuesAtLeast = 701;
    return p;
}

} // namespace

const ProgramUnderTest &programUnderTest()
{
    // Built at the first call and shared by all later ones, so the returned reference stays valid
    // until the program ends.
    static const ProgramUnderTest program = describe();
    return program;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// viewer_ext as the tests built once per program see it.
#include "tests/support/programundertest.h"

#include "tools/devsim/deviceframes.h"
#include "viewer_ext/graph_plotter.h"
#include "viewer_ext/mainwindow.h"
#include "qcustomplot.h"

namespace {

// Describes one program by its widget names, frame builders and readers, so that tests can work
// from the description alone. describe() fills it in and programUnderTest() hands out the one
// shared copy. The frame lambdas turn an index into bytes for the line, while plottedValues and
// decodedValues get the values back, from the window's plotter and from comma-separated rows.
ProgramUnderTest describe()
{
    ProgramUnderTest p;
    p.name = QStringLiteral("viewer_ext");
    p.executable = QStringLiteral(PROGRAM_PATH);
    p.title = QStringLiteral("Vandor ZidevuDuv");
    p.lineCode = QStringLiteral("8N2");
    // 115200 baud, 8 data bits, two stop bits: 11 bits a byte.
    p.lineBytesPerSecond = 115200 / 11;
    p.simulatorDevice = QStringList{"--device", "viewer_ext"};
    p.kind = DeviceModel::Tracker;

    p.portBox = QStringLiteral("comboBox_com_list");
    p.scanButton = QStringLiteral("pushButton_com_scan");
    p.connectButton = QStringLiteral("toolButton_connect");
    p.logBox = QStringLiteral("checkBox_LogRxByte");
    p.reading = QStringLiteral("label_rezult");
    p.plot = QStringLiteral("widget_plot");
    p.table = QStringLiteral("tableWidget_Tracker");
    // Copies the name set on the line before, so the table has to be assigned first.
    p.markedWhenOld = p.table;
    p.ownControls = QStringList{"checkBox_VisibleObj", "tableWidget_Tracker"};
    p.rememberedBoxes = QStringList{"checkBox_VisibleObj"};
    // Restored as a click, so the objects graph follows the box.
    p.rememberedBoxesTakeEffect = [](const MainWindow *w) { return w->graphPlotter()->graph(1)->visible(); };

    // The remainders keep both numbers in range for an index of any size from 0 up: i = 5200 gives
    // a first argument of 0 and a distance of 300.
    p.validFrame = [](int i) { return DeviceFrames::result(i % 200, 30, 100 + i % 5000, 0.5); };
    p.cutFrameBytes = 7;
    // The distance alternates between 255 and 65535, so two frames in a row never carry the same
    // one.
    p.escapedFrame = [](int i) { return DeviceFrames::result(255, 255, i % 2 ? 65535 : 255, 0.5); };
    // Header, two objects and the result.
    p.measurement = [](int i) {
        // Object 1 and the result share a distance that grows with the index, 160 for i = 10,
        // while object 2 stays at 420.
        return DeviceFrames::header(2) + DeviceFrames::object(1, 30, 150 + i, 1.5)
                + DeviceFrames::object(2, 25, 420, -0.5) + DeviceFrames::result(1, 30, 150 + i, 1.5);
    };
    // Header, objects and result: the frames of one measurement.
    p.framesPerMessage = [](int objects) { return objects + 2; };
    p.frameNeedsFollower = false;

    p.connectedLine = QRegularExpression(QStringLiteral("^Подключение\\.\\.\\.OK$"));
    p.countsChecksums = true;
    p.csvKind = QStringLiteral("graphs.csv");
    p.heightAxis = {{"ru", QStringLiteral("Высота, см")}, {"en", QStringLiteral("Height, cm")}};
    p.startSize = QSize(900, 590);
    p.startSizeIsCentral = false;
    // Results are what slot 0 plots.
    p.plottedValues = [](const MainWindow *w) { return w->graphPlotter()->values(0); };

    // The groups are named, so each count can be fetched by name rather than by its position.
    p.decodeCounts = QRegularExpression(
            QStringLiteral("(?<bytes>\\d+) bytes, (?<frames>\\d+) frames, (?<endErrors>\\d+) end-sequence errors, "
                           "(?<crcErrors>\\d+) checksum errors"));
    p.decodedValues = [](const QList<QByteArray> &rows) {
        QVector<double> values;
        for (const QByteArray &row : rows) {
            const QList<QByteArray> f = row.split(',');
            if (f.value(0) == "result")
                values << f.value(5).toDouble();
        }
        return values;
    };
    p.recordingMessages = 150;
    p.recordingValuesAtLeast = 101;
    return p;
}

} // namespace

const ProgramUnderTest &programUnderTest()
{
    // Built on the first call rather than at program start; later calls return the same object.
    static const ProgramUnderTest program = describe();
    return program;
}

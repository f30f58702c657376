// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for the live measurements: what a plain serial terminal costs that shows the same
// stream as hex text. One window with one text pane; every chunk read from the port becomes a line.
//   hexterm <port> [baud]
#include <QApplication>
#include <QPlainTextEdit>
#include <QSerialPort>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: hexterm <port> [baud]\n");
        return 2;
    }

    QPlainTextEdit pane;
    pane.setReadOnly(true);
    pane.setWindowTitle(QStringLiteral("hexterm ") + args.at(1));
    pane.resize(700, 500);
    pane.show();

    QSerialPort port(args.at(1));
    if (!port.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "hexterm: %s: %s\n", qPrintable(args.at(1)), qPrintable(port.errorString()));
        return 1;
    }
    port.setBaudRate(args.size() > 2 ? args.at(2).toInt() : 115200);

    QObject::connect(&port, &QSerialPort::readyRead, &pane, [&port, &pane] {
        pane.appendPlainText(QString::fromLatin1(port.readAll().toHex(' ').toUpper()));
    });
    return app.exec();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef NAMESHORTENER_H
#define NAMESHORTENER_H

#include <QString>

class QFontMetrics;

// Shortens the names the status line shows to the room it has, keeping what tells them apart.
class NameShortener
{
public:
    // The port without its folder: "…/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0" of a by-id link.
    // A name without a folder (a network port, "COM3") is returned as it is.
    static QString device(const QString &port);
    // device(), its middle left out to fit `width`, most of the room going to the end: the
    // adapter's serial number and interface stay.
    static QString port(const QString &port, const QFontMetrics &metrics, int width);
    // A file name that keeps its date and time whole ("2026_12_13 22_49_34…"): that is what tells
    // two recordings apart. A name without one loses its middle.
    static QString file(const QString &name, const QFontMetrics &metrics, int width);
    // Text that loses its end.
    static QString text(const QString &text, const QFontMetrics &metrics, int width);
};

#endif // NAMESHORTENER_H

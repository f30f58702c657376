// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TELNETCOMPORT_H
#define TELNETCOMPORT_H

#include <QByteArray>
#include <QSerialPort>
#include <QStringList>

// The client's side of telnet with the COM-port control option (RFC 2217), as a serial server
// such as ser2net speaks it: separates the device's bytes from the server's telnet commands,
// answers the option negotiation, and reads the server's reports of its line settings. The data
// byte 0xFF travels doubled in both directions. A subnegotiation that does not end within
// maxSubnegotiationBytes is dropped with a note, so that a faulty server cannot swallow the data.
class TelnetComPort
{
public:
    struct LineSettings
    {
        qint32 baudRate = 0;
        int dataBits = 0;
        // A QSerialPort::Parity and a QSerialPort::StopBits; -1 until reported.
        int parity = -1;
        int stopBits = -1;

        bool complete() const { return baudRate > 0 && dataBits > 0 && parity >= 0 && stopBits >= 0; }
    };

    // A subnegotiation longer than this has lost its end: the COM-port option's longest is a
    // few dozen bytes. What follows it is the device's again.
    static constexpr int maxSubnegotiationBytes = 256;

    // What the client sends first: the options it wants, then a request for each of the four
    // line settings (a value of 0 asks for the current one).
    QByteArray greeting();
    // The device's bytes in `bytes`, without the telnet commands; what the negotiation needs
    // answered is appended to *reply. A command cut between two calls is completed by the next.
    QByteArray take(const QByteArray &bytes, QByteArray *reply);
    // The line settings the server has reported so far; only plausible values are taken.
    const LineSettings &settings() const { return line; }
    // Whether the server has answered each of the four settings requests, plausibly or not.
    bool settingsAnswered() const { return answered == 0xF; }
    // The settings the server reported that are not taken, one text each ("baud rate 0",
    // "data bits 9").
    const QStringList &implausible() const { return notes; }
    // Subnegotiations dropped for want of an end since the connection began.
    int droppedSubnegotiations() const { return dropped; }
    // Starts a new connection.
    void reset();

    static QByteArray escape(const QByteArray &data);

private:
    enum class State { Data, Command, Option, Sub, SubCommand };

    void negotiate(uchar command, uchar option, QByteArray *reply);
    void subnegotiation();
    static bool weOffer(uchar option);
    static bool weAccept(uchar option);

    State state = State::Data;
    uchar command = 0;
    QByteArray sub;
    int subBytes = 0; // all of the open subnegotiation, beyond what `sub` keeps
    int answered = 0; // a bit per settings request the server answered
    int dropped = 0;
    QStringList notes;
    // Per option: whether it is on for us / for the server, and whether we asked for it.
    bool ours[256] = {};
    bool theirs[256] = {};
    bool willSent[256] = {};
    bool doSent[256] = {};
    LineSettings line;
};

#endif // TELNETCOMPORT_H

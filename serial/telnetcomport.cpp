// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/telnetcomport.h"

#include <algorithm>
#include <iterator>

namespace {

// Speaks the client side of telnet with the COM-port option as a byte filter that does no input or
// output itself. greeting() clears the state and returns the opening offers and settings queries;
// take() then splits the server's stream into line data, which it returns, and commands. Option
// verbs go to negotiate(), which appends answers to the caller's reply, and finished
// subnegotiations go to subnegotiation(), which fills line, answered and notes. The parser state
// is kept between calls, so a command may be cut at any byte, but chunks must come in order.
constexpr uchar IAC = 255;
constexpr uchar DONT = 254;
constexpr uchar DO = 253;
constexpr uchar WONT = 252;
constexpr uchar WILL = 251;
constexpr uchar SB = 250;
constexpr uchar SE = 240;

constexpr uchar binary = 0;
constexpr uchar suppressGoAhead = 3;
constexpr uchar comPortOption = 44;

// Client-to-server commands of the COM-port option; the server answers with the same code + 100.
constexpr uchar setBaudRate = 1;
constexpr uchar setDataSize = 2;
constexpr uchar setParity = 3;
constexpr uchar setStopSize = 4;
constexpr uchar serverOffset = 100;

QByteArray telnetCommand(uchar verb, uchar option)
{
    QByteArray c;
    c.append(char(IAC));
    c.append(char(verb));
    c.append(char(option));
    return c;
}

// Only the value is escaped, since a 255 inside it would otherwise read as the start of the
// closing IAC SE. Data size 0 becomes 255 250 44 2 0 255 240.
QByteArray comPortRequest(uchar code, const QByteArray &value)
{
    QByteArray c;
    c.append(char(IAC));
    c.append(char(SB));
    c.append(char(comPortOption));
    c.append(char(code));
    c.append(TelnetComPort::escape(value));
    c.append(char(IAC));
    c.append(char(SE));
    return c;
}

} // namespace

// Without this, a command cut off by the end of one connection would swallow the first bytes of
// the next, and old option flags would suppress needed answers.
void TelnetComPort::reset()
{
    state = State::Data;
    command = 0;
    sub.clear();
    subBytes = 0;
    answered = 0;
    dropped = 0;
    notes.clear();
    std::fill(std::begin(ours), std::end(ours), false);
    std::fill(std::begin(theirs), std::end(theirs), false);
    std::fill(std::begin(willSent), std::end(willSent), false);
    std::fill(std::begin(doSent), std::end(doSent), false);
    line = LineSettings();
}

bool TelnetComPort::weOffer(uchar option)
{
    return option == binary || option == suppressGoAhead || option == comPortOption;
}

// The COM-port option is missing here because the client is the side that offers it; a server's
// own WILL 44 is answered with DONT.
bool TelnetComPort::weAccept(uchar option)
{
    return option == binary || option == suppressGoAhead;
}

QByteArray TelnetComPort::greeting()
{
    reset();
    QByteArray g;
    for (const uchar option : {comPortOption, binary, suppressGoAhead}) {
        g += telnetCommand(WILL, option);
        // Remembers the offer, so that negotiate() takes the server's DO as the answer to it and
        // does not send WILL again.
        willSent[option] = true;
    }
    for (const uchar option : {binary, suppressGoAhead}) {
        g += telnetCommand(DO, option);
        doSent[option] = true;
    }
    // A value of zero asks for the current setting instead of changing it. The baud rate takes
    // four bytes, the others one.
    g += comPortRequest(setBaudRate, QByteArray(4, '\0'));
    g += comPortRequest(setDataSize, QByteArray(1, '\0'));
    g += comPortRequest(setParity, QByteArray(1, '\0'));
    g += comPortRequest(setStopSize, QByteArray(1, '\0'));
    return g;
}

// Doubles each 255, so that 1 255 2 becomes 1 255 255 2; take() undoes the same doubling on the
// way in.
QByteArray TelnetComPort::escape(const QByteArray &data)
{
    if (!data.contains(char(IAC)))
        return data;
    QByteArray out;
    out.reserve(data.size() + 8);
    for (const char c : data) {
        out.append(c);
        if (uchar(c) == IAC)
            out.append(c);
    }
    return out;
}

QByteArray TelnetComPort::take(const QByteArray &bytes, QByteArray *reply)
{
    // The usual chunk holds no command at all.
    if (state == State::Data && !bytes.contains(char(IAC)))
        return bytes;

    QByteArray data;
    data.reserve(bytes.size());
    for (const char c : bytes) {
        const uchar b = uchar(c);
        switch (state) {
        case State::Data:
            if (b == IAC)
                state = State::Command;
            else
                data.append(c);
            break;
        case State::Command:
            if (b == IAC) {
                data.append(c);
                state = State::Data;
            } else if (b >= WILL) {
                // 255 and the lower codes are handled apart, so this range is exactly WILL, WONT,
                // DO and DONT; the option byte may come only with the next chunk.
                command = b;
                state = State::Option;
            } else if (b == SB) {
                sub.clear();
                subBytes = 0;
                state = State::Sub;
            } else {
                // A two-byte command (NOP, data mark, go ahead...) carries nothing for us.
                state = State::Data;
            }
            break;
        case State::Option:
            negotiate(command, b, reply);
            state = State::Data;
            break;
        case State::Sub:
            if (b == IAC) {
                // Past the limit the subnegotiation counts as never ended: what was collected is
                // not evaluated, and this byte is already treated as line data. Storage stops at
                // 64 bytes, while subBytes goes on counting towards the limit.
                state = State::SubCommand;
            } else if (++subBytes > maxSubnegotiationBytes) {
                ++dropped;
                state = State::Data;
                data.append(c);
            } else if (sub.size() < 64) {
                sub.append(c);
            }
            break;
        case State::SubCommand:
            if (b == IAC) {
                // A doubled 255 is one byte of the value and counts once.
                ++subBytes;
                if (sub.size() < 64)
                    sub.append(c);
                state = State::Sub;
            } else {
                // SE, or anything else that ends the subnegotiation.
                subnegotiation();
                state = State::Data;
            }
            break;
        }
    }
    return data;
}

// After the greeting's WILL 44, a DO 44 only sets ours and a repeated one changes nothing, so
// neither is answered. A DO for an option not offered, such as 1, gets WONT 1.
void TelnetComPort::negotiate(uchar verb, uchar option, QByteArray *reply)
{
    // Acknowledging only changes of state keeps two sides from answering each other forever.
    switch (verb) {
    case DO:
        if (!weOffer(option)) {
            *reply += telnetCommand(WONT, option);
        } else if (!ours[option]) {
            ours[option] = true;
            if (!willSent[option])
                *reply += telnetCommand(WILL, option);
        }
        break;
    case DONT:
        // willSent counts too, so a refused offer is also confirmed. Clearing both flags keeps a
        // second DONT unanswered and lets a later DO get a fresh WILL.
        if (ours[option] || willSent[option]) {
            ours[option] = false;
            willSent[option] = false;
            *reply += telnetCommand(WONT, option);
        }
        break;
    case WILL:
        if (!weAccept(option)) {
            *reply += telnetCommand(DONT, option);
        } else if (!theirs[option]) {
            theirs[option] = true;
            if (!doSent[option])
                *reply += telnetCommand(DO, option);
        }
        break;
    case WONT:
        if (theirs[option] || doSent[option]) {
            theirs[option] = false;
            doSent[option] = false;
            *reply += telnetCommand(DONT, option);
        }
        break;
    default:
        break;
    }
}

// sub holds the option, the code and then the value, so fewer than three bytes carry no value.
void TelnetComPort::subnegotiation()
{
    if (sub.size() < 3 || uchar(sub.at(0)) != comPortOption)
        return;
    const auto *v = reinterpret_cast<const uchar *>(sub.constData()) + 2;
    const int size = sub.size() - 2;
    // Codes 101 to 104 set bits 0 to 3 of answered, 15 when all have come. The bit is set even if
    // the value is then rejected, as the server did answer.
    const uchar code = uchar(sub.at(1));
    if (code > serverOffset && code <= serverOffset + setStopSize)
        answered |= 1 << (code - serverOffset - 1);
    switch (code) {
    case serverOffset + setBaudRate: {
        // The rate comes high byte first: 0 1 194 0 is 65536 + 49664 = 115200. A value shorter
        // than four bytes becomes 0 and is noted as cut short.
        const quint32 baud =
                size >= 4 ? (quint32(v[0]) << 24) | (quint32(v[1]) << 16) | (quint32(v[2]) << 8) | v[3] : 0;
        // Beyond the fastest UARTs (a few Mbaud) by far, or none: not a line's speed.
        if (baud > 0 && baud <= 100000000)
            line.baudRate = qint32(baud);
        else
            notes << QStringLiteral("baud rate %1")
                             .arg(size >= 4 ? QString::number(baud) : QStringLiteral("cut short"));
        break;
    }
    // A value out of range leaves the setting in line as it was and only adds a note.
    case serverOffset + setDataSize:
        if (v[0] >= 5 && v[0] <= 8)
            line.dataBits = v[0];
        else
            notes << QStringLiteral("data bits %1").arg(v[0]);
        break;
    case serverOffset + setParity: {
        // The table is in the order of the wire codes, which differs from the numbering of
        // QSerialPort::Parity; code 2 picks index 1, odd parity.
        static const int parities[] = {QSerialPort::NoParity, QSerialPort::OddParity, QSerialPort::EvenParity,
                                       QSerialPort::MarkParity, QSerialPort::SpaceParity};
        if (v[0] >= 1 && v[0] <= 5)
            line.parity = parities[v[0] - 1];
        else
            notes << QStringLiteral("parity code %1").arg(v[0]);
        break;
    }
    // Code 3 stands for one and a half stop bits, not three.
    case serverOffset + setStopSize:
        if (v[0] == 1)
            line.stopBits = int(QSerialPort::OneStop);
        else if (v[0] == 2)
            line.stopBits = int(QSerialPort::TwoStop);
        else if (v[0] == 3)
            line.stopBits = int(QSerialPort::OneAndHalfStop);
        else
            notes << QStringLiteral("stop bits code %1").arg(v[0]);
        break;
    default:
        break;
    }
}

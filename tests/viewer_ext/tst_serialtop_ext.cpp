// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer_ext front object: its frame decoder fed chunk by chunk as the serial worker would, and
// the object in its own worker thread on a real virtual serial line.
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include "serial/serialworker.h"
#include "tests/support/virtualserialline.h"
#include "tools/devsim/deviceframes.h"
#include "viewer_ext/serialtop.h"

namespace {

// Gives the 14-byte frame for an id and its seven payload bytes. The id goes out low byte first,
// so 0x070B appears as 0B 07; initTestCase() holds the result against frames written out by hand.
QByteArray frame(quint16 id, const QByteArray &payload7)
{
    return DeviceFrames::trackerFrame(id, payload7);
}

// QByteArray::fromHex skips characters that are not hex digits, so a space in a literal does no
// harm, even between the two digits of a byte as in result5.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// What one run of the decoder produced, in order, as comparable text.
struct Recorder
{
    // The connections have no context object, so the lambdas run inside the emitting call and the
    // events are complete when feed() returns. They also last as long as the SerialTop and hold
    // this, so a Recorder must stay in place while its SerialTop can still emit.
    explicit Recorder(SerialTop *top)
    {
        QObject::connect(top, &SerialTop::rcvNewMeas, [this] { events << QStringLiteral("new"); });
        QObject::connect(top, &SerialTop::rcvObjs,
                         [this](QVector<int> id, QVector<float> r, QVector<float> v, QVector<float> snr, int size) {
                             // The reported size is written apart from the entries, which are
                             // counted by the id vector. A list longer or shorter than its size
                             // therefore shows up as a text difference.
                             QString e = QStringLiteral("objs %1:").arg(size);
                             for (int i = 0; i < id.size(); ++i)
                                 e += QStringLiteral(" %1/%2/%3/%4")
                                              .arg(id[i])
                                              .arg(double(r[i]))
                                              .arg(double(v[i]))
                                              .arg(double(snr[i]));
                             events << e;
                         });
        QObject::connect(top, &SerialTop::rcvSels, [this](int id, float r, float v, float snr) {
            events << QStringLiteral("sel %1/%2/%3/%4").arg(id).arg(double(r)).arg(double(v)).arg(double(snr));
        });
        QObject::connect(top, &SerialTop::appendLog, [this](const QString &s, bool newLine, const QColor &c) {
            // A failed check here leaves the lambda before the append, so the line is also missing
            // from the events that the test compares.
            QVERIFY(newLine);
            QCOMPARE(c, QColor(255, 255, 255, 255));
            events << QStringLiteral("log ") + s;
        });
    }
    QStringList events;
};

// Calls the receiving method by name through the meta-object. The direct connection decodes the
// chunk in the calling thread before feed() returns; the check fails if the name or argument type
// no longer matches a callable method.
void feed(SerialTop *top, const QByteArray &chunk)
{
    QVERIFY(QMetaObject::invokeMethod(top, "_logRx", Qt::DirectConnection, Q_ARG(QByteArray, chunk)));
}

// Two start bytes AA AA, the id 0x070B low byte first, seven payload bytes, the checksum, then 55
// 55. The first payload byte announces three objects; the checksum covers the payload alone, hence
// 03.
const QByteArray header3 = hex("AAAA0B07030000000000000355 55");
// Payload: object 7, 1E = signal to noise 30, D2 04 = distance 0x04D2 = 1234 low byte first, then
// the velocity code 07 E2 high byte first, 2018, read as -1.5.
const QByteArray object7 = hex("AAAA0C07071ED2040007E2E45555");
// Same payload layout as an object, here for object 5 with velocity code 0x0014 = 20, which is
// 1.0. The payload adds up to 0x10D, so the checksum is 0D.
const QByteArray result5 = hex("AAAA0D07051ED20400001 40D5555");

} // namespace

// Tests of two kinds share this fixture. Those on a serial line use the member top, which init()
// puts into a worker thread, and have to wait for queued signals. The decoder tests declare a
// local top that hides the member and drive it directly in the test thread.
class tst_SerialTopExt : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each data row too, so every row of streams() starts
    // and stops a worker thread.
    void init();
    void cleanup();
    void connectAndDisconnect();
    void missingPortFails();
    void connectingTwiceIsRefused();
    void receivedFramesAreDecodedInTheWorkerThread();
    void lostLineIsRelayedOnceWithThePort();
    void initTestCase();
    void streams_data();
    void streams();
    void chunkingDoesNotMatter_data();
    void chunkingDoesNotMatter();
    void velocityCodes_data();
    void velocityCodes();
    void checksumIsLowByteOfSum();
    void reportedObjectsAreACopy();
    void objectsBeyondStorageAreDropped();
    void rxByteLineComesFirstAndOnlyWhenEnabled();
    void aBusySecondIsSummarised();
private:
    QStringList logLines() const;

    // Created in init() and deleted in cleanup() once it has stopped. top has no parent and is
    // deleted by the thread's finished signal, so both pointers are stale between cleanup() and
    // the next init().
    QThread *thread = nullptr;
    SerialTop *top = nullptr;
    // Filled through queued connections, so only the test thread touches them.
    QList<QPair<QString, bool>> log;
    // One entry for each connectedChanged, repeats of the same state included, so tests can count
    // the reports as well as read them.
    QList<bool> states;
    QStringList errors;
    // Link reports and state changes in the order they arrived.
    QStringList events;
};

void tst_SerialTopExt::init()
{
    // Queued delivery copies arguments through the meta-type system, so the vector types that
    // rcvObjs carries are registered before anything connects. Registering them again for the next
    // test changes nothing.
    qRegisterMetaType<QVector<int>>("QVector<int>");
    qRegisterMetaType<QVector<float>>("QVector<float>");
    log.clear();
    states.clear();
    errors.clear();
    events.clear();
    thread = new QThread;
    top = new SerialTop;
    // Must come before the thread starts, so that Init and whatever it creates run in the worker
    // thread. It also makes the connections to this queued, as sender and receiver then live in
    // different threads.
    top->moveToThread(thread);
    connect(thread, &QThread::started, top, &SerialTop::Init);
    // Qt still carries out deferred deletes while a thread is finishing, so top is destroyed in
    // its own thread before wait() returns in cleanup().
    connect(thread, &QThread::finished, top, &QObject::deleteLater);
    connect(top, &SerialTop::appendLog, this, [this](const QString &s, bool newLine, const QColor &) {
        log.append({s, newLine});
    });
    connect(top, &SerialTop::connectedChanged, this, [this](bool state) { states << state; });
    connect(top, &SerialTop::logError, this, [this](const QString &s) { errors << s; });
    connect(top, &SerialTop::openFailed, this, [this](const QString &port, int kind, const QString &) {
        events << QStringLiteral("failed %1 %2").arg(port).arg(kind);
    });
    connect(top, &SerialTop::linkLost, this,
            [this](const QString &port, const QString &) { events << QStringLiteral("lost ") + port; });
    // A second connection to the same signal, kept apart from states so that events shows how
    // state changes interleave with failure and loss reports. The bool is formatted as a number:
    // "connected 1" or "connected 0".
    connect(top, &SerialTop::connectedChanged, this,
            [this](bool state) { events << QStringLiteral("connected %1").arg(state); });
    thread->start();
}

void tst_SerialTopExt::cleanup()
{
    thread->quit();
    // If the thread does not stop in time, the check returns before the delete below; destroying a
    // QThread that is still running would abort the whole test program.
    QVERIFY(thread->wait(5000));
    delete thread;
    // The test's line goes before cleanup, so the worker may have reported a loss; its queued
    // reports must not land in the next test.
    QCoreApplication::sendPostedEvents(this);
}

QStringList tst_SerialTopExt::logLines() const
{
    // Joined as the window shows them: a continuation goes behind the previous line.
    QStringList lines;
    for (const auto &entry : log) {
        // The flag tells whether the text opens a new line. "Подключение..." with true followed by
        // "OK" with false gives "Подключение...OK". A continuation with nothing before it opens a
        // line itself, because last() needs a non-empty list.
        if (entry.second || lines.isEmpty())
            lines << entry.first;
        else
            lines.last() += entry.first;
    }
    return lines;
}

void tst_SerialTopExt::connectAndDisconnect()
{
    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));

    // Posted right after start-up: it must run after Init, which creates the worker.
    top->ConnectToPort(line.devicePath());
    // The waiting macro runs the event loop, without which no queued signal would reach the test.
    // The log below is read without a further wait, so its text has to be delivered by the time
    // the state is seen.
    QTRY_COMPARE(states.size(), 1);
    QCOMPARE(states.at(0), true);
    QCOMPARE(logLines(), QStringList{"Подключение...OK"});

    top->DisconnectFromPort();
    QTRY_COMPARE(states.size(), 2);
    QCOMPARE(states.at(1), false);
    QCOMPARE(logLines(), (QStringList{"Подключение...OK", "Отключение..."}));

    // Disconnecting again still reports.
    top->DisconnectFromPort();
    QTRY_COMPARE(states.size(), 3);
    QCOMPARE(logLines().last(), QStringLiteral("Отключение..."));
}

void tst_SerialTopExt::missingPortFails()
{
    top->ConnectToPort(QStringLiteral("/nonexistent/ttyVIEWER0"));
    QTRY_COMPARE(states.size(), 1);
    QCOMPARE(states.at(0), false);
    QCOMPARE(logLines(), QStringList{"Подключение...Ошибка подключения к порту"});
    // The reason travels on the relayed worker message.
    QTRY_VERIFY(!errors.isEmpty());
    // Only the start is compared, since the text after it is the reason for the failure and may
    // differ between systems.
    QVERIFY(errors.last().startsWith(QStringLiteral("Serial port (/nonexistent/ttyVIEWER0) open error: ")));
    // The order matters too: the open failure with its port and kind comes first, then the state
    // change.
    QCOMPARE(events,
             (QStringList{QStringLiteral("failed /nonexistent/ttyVIEWER0 %1").arg(SerialWorker::NoSuchPort),
                          "connected 0"}));
}

void tst_SerialTopExt::connectingTwiceIsRefused()
{
    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));
    top->ConnectToPort(line.devicePath());
    top->ConnectToPort(line.devicePath());
    // Each attempt answers with one state report, so two entries mean that both posted calls have
    // been handled.
    QTRY_COMPARE(states.size(), 2);
    // The refused attempt repeats the state it leaves unchanged.
    QCOMPARE(states.at(1), true);
    QCOMPARE(logLines(), (QStringList{"Подключение...OK", "Подключение...Ошибка подключения к порту"}));
    // The port is open all along: no open failure to report.
    QCOMPARE(events, (QStringList{"connected 1", "connected 1"}));
}

void tst_SerialTopExt::lostLineIsRelayedOnceWithThePort()
{
    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));
    top->ConnectToPort(line.devicePath());
    QTRY_COMPARE(states.size(), 1);
    line.cut();
    // Three entries are the connect, the loss and the resulting disconnect; mid(1) below leaves
    // out the first.
    QTRY_COMPARE_WITH_TIMEOUT(events.size(), 3, 5000);
    QCOMPARE(events.mid(1), (QStringList{QStringLiteral("lost ") + line.devicePath(), "connected 0"}));
    // The loss writes no pane line of the front object's own; the window says it.
    QCOMPARE(logLines(), QStringList{"Подключение...OK"});

    QVERIFY2(line.restart(), qPrintable(line.error()));
    top->ConnectToPort(line.devicePath());
    QTRY_COMPARE(events.size(), 4);
    // A second report of the same loss would come before this one and upset either the count or
    // the last entry.
    QCOMPARE(events.last(), QStringLiteral("connected 1"));
}

void tst_SerialTopExt::receivedFramesAreDecodedInTheWorkerThread()
{
    VirtualSerialLine line;
    QVERIFY2(line.start(), qPrintable(line.error()));
    QList<QPair<int, float>> sels;
    // With this as context the lambda runs in the test thread, so sels is filled and read by one
    // thread.
    connect(top, &SerialTop::rcvSels, this, [&](int id, float r, float, float) { sels.append({id, r}); });
    top->ConnectToPort(line.devicePath());
    QTRY_COMPARE(states.size(), 1);

    QVERIFY(line.write(QByteArray::fromHex("AAAA0D07051ED204000014 0D5555")));
    QTRY_COMPARE(sels.count(), 1);
    QCOMPARE(sels.at(0).first, 5);
    QCOMPARE(sels.at(0).second, 1234.0f);
}

// Ties the frame builder to the handwritten constants, so tests may mix both. Qt Test calls this
// once before the other tests, wherever it is declared, and skips them if it fails.
void tst_SerialTopExt::initTestCase()
{
    QCOMPARE(frame(0x070B, hex("03000000000000")), header3);
    QCOMPARE(frame(0x070C, hex("071ED2040007E2")), object7);
    QCOMPARE(frame(0x070D, hex("051ED204000014")), result5);
}

void tst_SerialTopExt::streams_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    const QString obj = QStringLiteral("7/1234/-1.5/30");
    const QString sel = QStringLiteral("sel 5/1234/1/30");
    QByteArray badCrc = object7;
    // Byte 11 is the checksum and bytes 12 and 13 are the end sequence. Here E4 becomes E5 while
    // the end stays intact, so the checksum is the one fault.
    badCrc[11] = char(0xE5);
    QByteArray badEnd = object7;
    badEnd[13] = char(0x56);
    QByteArray bothBad = badCrc;
    bothBad[12] = char(0x00);

    QTest::addRow("header announces a measurement") << header3 << QStringList{"new"};
    QTest::addRow("header and three objects")
            << header3 + object7 + object7 + object7 << QStringList{"new", "objs 3: " + obj + " " + obj + " " + obj};
    QTest::addRow("result") << result5 << QStringList{sel};
    // A result is passed on at once and does not count towards the three announced objects.
    QTest::addRow("result between objects") << header3 + object7 + result5 + object7 + object7
                                            << QStringList{"new", sel, "objs 3: " + obj + " " + obj + " " + obj};
    // A list is sent when the announced number has arrived, so a count of 0 gives none. The
    // surplus object stays unmentioned until another header comes, as a later row shows.
    QTest::addRow("header of 0 reports no list")
            << frame(0x070B, hex("00000000000000")) + object7 << QStringList{"new"};
    QTest::addRow("objects beyond the count are not reported")
            << frame(0x070B, hex("01000000000000")) + object7 + object7 << QStringList{"new", "objs 1: " + obj};
    QTest::addRow("objects before any header are never reported") << object7 + object7 << QStringList();
    // Joining a stream midway: the tail of a measurement before the first header is no fault.
    QTest::addRow("objects before the first header are not told either")
            << object7 + object7 + header3 << QStringList{"new"};
    // A measurement cut short is shown as far as it came when the next one begins, and said.
    QTest::addRow("a header ends a short measurement")
            << header3 + object7 + object7 + header3
            << QStringList{"new", "objs 2: " + obj + " " + obj,
                           "log Неполное измерение: объявлено объектов 3, пришло 2", "new"};
    QTest::addRow("a header ends a measurement that got no object")
            << header3 + result5 + header3
            << QStringList{"new", sel, "log Неполное измерение: объявлено объектов 3, пришло 0", "new"};
    QTest::addRow("objects beyond the count are said at the next header")
            << frame(0x070B, hex("00000000000000")) + object7 + object7 + object7 + header3
            << QStringList{"new", "log Объекты сверх объявленных не показаны: 3 (объявлено 0)", "new"};
    QTest::addRow("bad checksum, then a good frame") << badCrc + result5 << QStringList{"log Ошибка CRC!!!", sel};
    QTest::addRow("bad end sequence, then a good frame")
            << badEnd + result5 << QStringList{"log Ошибка EndSequence!!!", sel};
    // The end sequence is checked before the checksum, and a candidate that fails the first is not
    // tested for the second.
    QTest::addRow("both faults report the end sequence only") << bothBad << QStringList{"log Ошибка EndSequence!!!"};
    QTest::addRow("a bad frame leaves the object list alone") << header3 + object7 + badCrc + object7
                    + object7 << QStringList{"new", "log Ошибка CRC!!!", "objs 3: " + obj + " " + obj + " " + obj};
    QTest::addRow("unknown id with a good checksum is silent")
            << frame(0x0700, hex("051ED204000014")) + result5 << QStringList{sel};
    QTest::addRow("AA 00 AA AA: the frame starts at the pair") << hex("AA00") + result5 << QStringList{sel};
    QTest::addRow("stray bytes before a frame") << hex("0102035555") + result5 << QStringList{sel};
    // The third AA is first taken as the identifier's low byte; that candidate fails and the
    // search goes on from its second byte, where the real frame starts.
    QTest::addRow("three AA in a row") << hex("AA") + result5 + result5
                                       << QStringList{"log Ошибка EndSequence!!!", sel, sel};
    // Noise before a frame costs no frame; each false start is still counted and logged once.
    QTest::addRow("noise 00 AA") << hex("00AA") + result5 << QStringList{"log Ошибка EndSequence!!!", sel};
    // The false start takes 14 bytes, ten of them from the real frame, and ends in 00 00. The
    // search then goes back over those bytes and finds the frame at offset 4, so nothing is lost.
    QTest::addRow("noise AA AA 01 02") << hex("AAAA0102") + result5 << QStringList{"log Ошибка EndSequence!!!", sel};
    // The candidates at offsets 0, 1 and 2 all begin with AA AA and end in 00 14, 14 0D and 0D 55,
    // hence three log lines. The one at offset 3 is the frame.
    QTest::addRow("noise AA AA AA") << hex("AAAAAA") + result5
                                    << QStringList{"log Ошибка EndSequence!!!", "log Ошибка EndSequence!!!",
                                                   "log Ошибка EndSequence!!!", sel};
    QTest::addRow("the first 7 bytes of a frame")
            << result5.left(7) + result5 << QStringList{"log Ошибка EndSequence!!!", sel};
    // The candidate ends in 55 AA, and that AA is the first byte of the next frame. The decoder
    // has to keep it as a possible start, or the good frame would be missed.
    QTest::addRow("the first 13 bytes of a frame")
            << result5.left(13) + result5 << QStringList{"log Ошибка EndSequence!!!", sel};
    // The first candidate ends in AA 55. The inserted pair then starts a second one, which takes
    // in ten bytes of the good frame and ends in 00 00; the third start is the real frame.
    QTest::addRow("AA AA just before a frame's end") << result5.left(11) + hex("AAAA") + result5.mid(12)
                    + result5 << QStringList{"log Ошибка EndSequence!!!", "log Ошибка EndSequence!!!", sel};
    QTest::addRow("a bad checksum hides no frame inside it")
            << badCrc + header3 << QStringList{"log Ошибка CRC!!!", "new"};
}

void tst_SerialTopExt::streams()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    // A new object for each row, so no count, list or half-read frame carries over. No row causes
    // more than three fault lines, below the five after which aBusySecondIsSummarised() expects a
    // summary.
    SerialTop top;
    Recorder rec(&top);
    feed(&top, bytes);
    QCOMPARE(rec.events, expected);
}

void tst_SerialTopExt::chunkingDoesNotMatter_data()
{
    QTest::addColumn<int>("seed");
    for (int seed = 1; seed <= 5; ++seed)
        QTest::addRow("random cuts, seed %d", seed) << seed;
}

void tst_SerialTopExt::chunkingDoesNotMatter()
{
    QFETCH(int, seed);
    QByteArray badCrc = object7;
    badCrc[11] = 0;
    // Gives eight events: new, a checksum fault, the list of three, a result, an end sequence
    // fault from the stray AA of 55 AA, the result behind it, new, and the list of two.
    const QByteArray stream = hex("AA00") + header3 + object7 + badCrc + object7 + object7 + result5 + hex("55AA")
            + result5 + frame(0x070B, hex("02000000000000")) + frame(0x070C, hex("FF00FFFF00F814"))
            + frame(0x070C, hex("0102030400 0401"));

    SerialTop whole;
    Recorder wholeRec(&whole);
    feed(&whole, stream);
    // Fixes the number of events first, so that the comparisons below cannot pass on lists that
    // are equally empty.
    QCOMPARE(wholeRec.events.size(), 8);

    SerialTop bytewise;
    Recorder byteRec(&bytewise);
    for (char c : stream)
        feed(&bytewise, QByteArray(1, c));
    QCOMPARE(byteRec.events, wholeRec.events);

    SerialTop random;
    Recorder randomRec(&random);
    // The seed makes the cuts repeatable, so a failing row can be run again with the same chunks.
    QRandomGenerator gen{quint32(seed)};
    for (int pos = 0; pos < stream.size();) {
        // The upper bound is exclusive, so chunks have 1 to 29 bytes: from part of a frame to just
        // over two frames of 14. mid() shortens the last one at the end of the stream.
        const int n = gen.bounded(1, 30);
        feed(&random, stream.mid(pos, n));
        pos += n;
    }
    QCOMPARE(randomRec.events, wholeRec.events);
}

void tst_SerialTopExt::velocityCodes_data()
{
    QTest::addColumn<uchar>("p5");
    QTest::addColumn<uchar>("p6");
    QTest::addColumn<double>("velocity");
    // The code is 11 bits wide, in steps of 0.05. Up to 1024 it counts upwards, so 1024 gives
    // 51.2; above that 2048 is subtracted, so 1025 gives -1023 steps, or -51.15.
    QTest::addRow("code 1024 is +51.2") << uchar(0x04) << uchar(0x00) << 51.2;
    QTest::addRow("code 1025 is -51.15") << uchar(0x04) << uchar(0x01) << -51.15;
    QTest::addRow("code 2047 is -0.05") << uchar(0x07) << uchar(0xFF) << -0.05;
    QTest::addRow("code 0 is 0") << uchar(0x00) << uchar(0x00) << 0.0;
    // Only the low three bits of P5 belong to the code: F8 leaves 0, and 0x14 = 20 steps gives
    // 1.0.
    QTest::addRow("high bits of P5 are ignored") << uchar(0xF8) << uchar(0x14) << 1.0;
    QTest::addRow("code 2018 is -1.5") << uchar(0x07) << uchar(0xE2) << -1.5;
}

void tst_SerialTopExt::velocityCodes()
{
    QFETCH(uchar, p5);
    QFETCH(uchar, p6);
    QFETCH(double, velocity);
    // Object 9 with signal to noise 0 and distance FF FF, which must come out as 65535 and not as
    // a negative number. The last two bytes are replaced by the row's velocity code.
    QByteArray payload = hex("0900FFFF000000");
    payload[5] = char(p5);
    payload[6] = char(p6);

    SerialTop top;
    QSignalSpy sels(&top, &SerialTop::rcvSels);
    QVERIFY(sels.isValid());
    feed(&top, frame(0x070D, payload));
    QCOMPARE(sels.count(), 1);
    QCOMPARE(sels.at(0).at(0).toInt(), 9);
    QCOMPARE(sels.at(0).at(1).toFloat(), 65535.0f);
    QCOMPARE(sels.at(0).at(2).toFloat(), float(velocity));
    QCOMPARE(sels.at(0).at(3).toFloat(), 0.0f);
}

void tst_SerialTopExt::checksumIsLowByteOfSum()
{
    SerialTop top;
    uchar crc = 0;
    // The bytes add up to 484 = 0x1E4, of which the low byte E4 is kept.
    QVERIFY(QMetaObject::invokeMethod(&top, "_calcCRC", Qt::DirectConnection, Q_RETURN_ARG(uchar, crc),
                                      Q_ARG(QByteArray, hex("071ED2040007E2"))));
    QCOMPARE(int(crc), 0xE4);
    // crc still holds E4 from the first call, so the 0 expected for an empty payload has to come
    // from this one.
    QVERIFY(QMetaObject::invokeMethod(&top, "_calcCRC", Qt::DirectConnection, Q_RETURN_ARG(uchar, crc),
                                      Q_ARG(QByteArray, QByteArray())));
    QCOMPARE(int(crc), 0);
}

void tst_SerialTopExt::reportedObjectsAreACopy()
{
    SerialTop top;
    QList<QVector<float>> distances;
    // The queued connection holds the signals back until the event loop runs, although both
    // objects live in the same thread. By then the second measurement has been decoded, so a list
    // sharing storage with the decoder would show 30 and 40 twice.
    connect(
            &top, &SerialTop::rcvObjs, this,
            [&](QVector<int>, QVector<float> r, QVector<float>, QVector<float>, int) { distances << r; },
            Qt::QueuedConnection);
    // Two measurements decoded before the receiver runs: each keeps its own values.
    feed(&top,
         frame(0x070B, hex("02000000000000")) + frame(0x070C, hex("01000A00000000"))
                 + frame(0x070C, hex("02001400000000")));
    feed(&top,
         frame(0x070B, hex("02000000000000")) + frame(0x070C, hex("03001E00000000"))
                 + frame(0x070C, hex("04002800000000")));
    QTRY_COMPARE(distances.size(), 2);
    QCOMPARE(distances.at(0), (QVector<float>{10, 20}));
    QCOMPARE(distances.at(1), (QVector<float>{30, 40}));
}

void tst_SerialTopExt::objectsBeyondStorageAreDropped()
{
    SerialTop top;
    Recorder rec(&top);
    QByteArray stream;
    // None of these 300 objects follows a header. They must neither overflow the storage nor leave
    // anything in the list that the next header starts, and they are not reported as surplus.
    for (int i = 0; i < 300; ++i)
        stream += object7;
    feed(&top, stream);
    feed(&top, frame(0x070B, hex("01000000000000")) + object7);
    QCOMPARE(rec.events, (QStringList{"new", "objs 1: 7/1234/-1.5/30"}));
}

void tst_SerialTopExt::rxByteLineComesFirstAndOnlyWhenEnabled()
{
    SerialTop top;
    Recorder rec(&top);
    QByteArray bad = result5;
    bad[11] = 0;
    feed(&top, bad);
    QCOMPARE(rec.events, QStringList{"log Ошибка CRC!!!"});

    rec.events.clear();
    // Both 2 and 1 switch the byte lines on here, and 0 switches them off.
    top.SetLogRxByteEn(2);
    // The frame is split to show that there is one byte line per chunk, not per frame. The fault
    // is found in the second chunk and is logged after that chunk's bytes.
    feed(&top, hex("AAAA0B07"));
    feed(&top, bad.mid(4));
    top.SetLogRxByteEn(1);
    feed(&top, hex("0A"));
    top.SetLogRxByteEn(0);
    feed(&top, result5);
    QCOMPARE(rec.events,
             (QStringList{"log RxByte:AA AA 0B 07 ", "log RxByte:05 1E D2 04 00 00 14 00 55 55 ", "log Ошибка CRC!!!",
                          "log RxByte:0A ", "sel 5/1234/1/30"}));
}

// A flood of bad frames: the first few lines of a second as they are, the rest in one line.
void tst_SerialTopExt::aBusySecondIsSummarised()
{
    SerialTop top;
    Recorder rec(&top);
    QByteArray badCrc = object7;
    badCrc[11] = char(0xE5);
    QByteArray badEnd = object7;
    badEnd[13] = 0;
    QByteArray stream;
    // Twenty faults, alternating. The first five lines are three CRC and two EndSequence, which
    // leaves 7 CRC and 8 EndSequence, the 15 of the summary.
    for (int i = 0; i < 10; ++i)
        stream += badCrc + badEnd;
    feed(&top, stream + result5);
    // Limiting the log lines does not hold up decoding: the good result arrives within the same
    // feed() call, ahead of the summary.
    QCOMPARE(rec.events.mid(0, 6),
             (QStringList{"log Ошибка CRC!!!", "log Ошибка EndSequence!!!", "log Ошибка CRC!!!",
                          "log Ошибка EndSequence!!!", "log Ошибка CRC!!!", "sel 5/1234/1/30"}));
    // The summary comes later, once the second is over, and needs a running event loop, which this
    // wait provides.
    QTRY_COMPARE_WITH_TIMEOUT(rec.events.size(), 7, 2000);
    QCOMPARE(rec.events.at(6), QStringLiteral("log Ещё таких строк за секунду: 15 (EndSequence: 8, CRC: 7)"));

    // The next second starts afresh.
    QTest::qWait(1100);
    feed(&top, badCrc);
    QCOMPARE(rec.events.last(), QStringLiteral("log Ошибка CRC!!!"));
}

// Runs on a QCoreApplication without a display; the tests need an event loop for queued signals
// but open no window.
QTEST_GUILESS_MAIN(tst_SerialTopExt)
#include "tst_serialtop_ext.moc"

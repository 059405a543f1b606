#include "commandframe.h"
#include "fakeserialdevice.h"
#include "hextext.h"
#include "logcapture.h"
#include "portname.h"
#include "processcpu.h"
#include "spcontrol.h"
#include "windowconversion.h"

#include <QtTest>

#include <functional>

using Request = std::function<void(SpControl &)>;
Q_DECLARE_METATYPE(Request)

namespace {

// Every outcome signal of the controller, in arrival order, with its time.
class Outcomes : public QObject
{
public:
    struct Event { QString name; QString text; qint64 ms; };

    explicit Outcomes(SpControl &ctl)
    {
        auto add = [this](const QString &name, const QString &text = QString()) {
            events.append({name, text, clock.elapsed()});
        };
        connect(&ctl, &SpControl::getAck, this, [add] { add("getAck"); });
        connect(&ctl, &SpControl::missDevice, this, [add] { add("missDevice"); });
        connect(&ctl, &SpControl::readBackSuccess, this, [add](QString t) { add("readBackSuccess", t); });
        connect(&ctl, &SpControl::readBackFail, this, [add] { add("readBackFail"); });
        connect(&ctl, &SpControl::versionSuccess, this, [add](QString t) { add("versionSuccess", t); });
        connect(&ctl, &SpControl::versionFail, this, [add] { add("versionFail"); });
        connect(&ctl, &SpControl::openSpFailed, this, [add] { add("openSpFailed"); });
        clock.start();
    }
    void restart() { events.clear(); clock.restart(); }
    qint64 now() const { return clock.elapsed(); }

    // Waits until count outcomes are in, then on for settleMs to catch extra ones.
    bool wait(int count, int timeoutMs = 1500, int settleMs = 150)
    {
        QElapsedTimer t;
        t.start();
        while (events.size() < count && t.elapsed() < timeoutMs)
            QTest::qWait(5);
        QTest::qWait(settleMs);
        return events.size() >= count;
    }

    QList<Event> events;

private:
    QElapsedTimer clock;
};

QByteArray bytes(const QString &hex)
{
    QByteArray b;
    hexTextToBytes(hex, b);
    return b;
}

// A read-back reply of the given corners (x1, y1, x2, y2 per window) and resolution code.
QByteArray readBackReply(const QList<QList<int>> &windows, int code, const QString &header = "11")
{
    QString body = header;
    for (const QList<int> &w : windows)
        body += "00" + wordToHex(w[0]) + wordToHex(w[1]) + wordToHex(w[2]) + wordToHex(w[3]);
    body += byteToHex(code) + "00";
    return bytes("55" + body + crc16Hex(body));
}

QList<QList<int>> nineWindows()
{
    QList<QList<int>> w;
    for (int k = 0; k < 9; ++k)
        w.append({k * 100, k * 50, k * 100 + 90, k * 50 + 40});
    return w;
}

QString nineWindowsText()
{
    QString t;
    for (int k = 0; k < 9; ++k)
        t += QString("%1,%2,90,40,").arg(k * 100).arg(k * 50);
    return t + "3";
}

const QList<QList<int>> fourWindows = {
    {0, 0, 638, 358}, {640, 0, 1278, 358}, {0, 360, 638, 718}, {640, 360, 1278, 718}};
const QString fourWindowsText = "0,0,638,358,640,0,638,358,0,360,638,358,640,360,638,358,0";

const QString fourEqualCoord =
    "4,4,333,198,337,4,333,198,4,202,333,198,337,202,333,198,0,674,404";
const QString fourEqualHex =
    "0000000002800168,0280000004fe0168,00000168028002ce,0280016804fe02ce,"
    "0000000003c0021c,03c00000077e021c,0000021c03c00436,03c0021c077e0436";
const QString fourEqualScene1 =
    "a5010000000002800168020280000004fe01680300000168028002ce040280016804fe02ce"
    "050000000003c0021c0603c00000077e021c070000021c03c00436"
    "0803c0021c077e043601";

QString nineCoord()
{
    QStringList f;
    for (int k = 0; k < 9; ++k)
        f << QString::number(4 + (k % 3) * 222) << QString::number(4 + (k / 3) * 132)
          << "222" << "132";
    return f.join(",") + ",0,674,404";
}

// Scene s of a device whose scene s holds window s full screen (1920 x 1080).
QByteArray sceneFrame(int scene)
{
    QList<QList<int>> windows;
    for (int k = 1; k <= 4; ++k)
        windows.append(k == scene ? QList<int>{0, 0, 1918, 1078} : QList<int>{0, 0, 0, 0});
    return readBackReply(windows, 3);
}

QString sceneText(int scene)
{
    return readBackToLayoutInfo(QString::fromLatin1(sceneFrame(scene).toHex()));
}

// One press of "Read" as the window runs it: scenes 1 to 4, one request
// each, the first 150 ms after the press and each further one 1500 ms after
// the one before; the first failure ends it. For each scene asked, the scene
// whose layout it took ("1" to "4"), "x" for a failure, "?" for anything else.
QString readAll(SpControl &ctl, Outcomes &out)
{
    QString took;
    const qint64 press = out.now();
    for (int scene = 1; scene <= 4; ++scene) {
        QTest::qWait(int(qMax<qint64>(0, press + 150 + 1500 * (scene - 1) - out.now())));
        const int before = out.events.size();
        ctl.readBack(scene);
        QElapsedTimer t;
        t.start();
        while (out.events.size() == before && t.elapsed() < 1500)
            QTest::qWait(5);
        if (out.events.size() != before + 1)
            return took + QLatin1Char('?');
        const Outcomes::Event &e = out.events.at(before);
        if (e.name != QLatin1String("readBackSuccess"))
            return took + QLatin1Char(e.name == QLatin1String("readBackFail") ? 'x' : '?');
        char got = '?';
        for (int s = 1; s <= 4; ++s) {
            if (e.text == sceneText(s))
                got = char('0' + s);
        }
        took += QLatin1Char(got);
    }
    return took;
}

} // namespace

class TestSpControl : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void commandFrames_data();
    void commandFrames();
    void commandOutcomes_data();
    void commandOutcomes();
    void readBack_data();
    void readBack();
    void version_data();
    void version();
    void lateAnswerOfEndedRequest_data();
    void lateAnswerOfEndedRequest();
    void newRequestGivesUpTheWaitingOne_data();
    void newRequestGivesUpTheWaitingOne();
    void sequenceRunsOnAcrossRequestsAndReopen();
    void refusedStoreListSendsNothing();
    void storeListJudgedByItemCount_data();
    void storeListJudgedByItemCount();
    void openFailures_data();
    void openFailures();
    void closedPortWritesNothing();
    void reopenDropsTheWaitingReply();
    void staleReplyDecidesNothing_data();
    void staleReplyDecidesNothing();
    void versionTextBeforeCloseCounts_data();
    void versionTextBeforeCloseCounts();
    void goneDeviceReportedAndReopened_data();
    void goneDeviceReportedAndReopened();
    void readBackOfAnEarlierRequest_data();
    void readBackOfAnEarlierRequest();

private:
    bool openDevice(SpControl &ctl);
    FakeSerialDevice *dev = nullptr;
};

void TestSpControl::init()
{
    dev = new FakeSerialDevice;
    QVERIFY(dev->start());
    setPortDeviceFolder(dev->folder());
}

void TestSpControl::cleanup()
{
    delete dev;
    dev = nullptr;
    setPortDeviceFolder("/dev");
}

bool TestSpControl::openDevice(SpControl &ctl)
{
    return ctl.openSerialPort(dev->hostName());
}

void TestSpControl::commandFrames_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<QString>("frame"); // the first frame of a fresh controller (sequence 1)

    auto row = [](const char *name, Request r, const QString &cmd) {
        QTest::newRow(name) << r << commandFrame(cmd, 1);
    };
    QTest::newRow("border on, literal") << Request([](SpControl &c) { c.setBorder(1); }) << "55ab01ccaa";
    row("border 2 shows", [](SpControl &c) { c.setBorder(2); }, "ab");
    row("border off", [](SpControl &c) { c.setBorder(0); }, "ac");
    QTest::newRow("resolution 3, literal") << Request([](SpControl &c) { c.setResolution(3); }) << "55a70301b1e2";
    row("resolution 4", [](SpControl &c) { c.setResolution(4); }, "a700");
    row("resolution -1", [](SpControl &c) { c.setResolution(-1); }, "a700");
    row("play", [](SpControl &c) { c.playScence(); }, "a8");
    row("stop", [](SpControl &c) { c.stopScence(); }, "aa");
    row("interval 30", [](SpControl &c) { c.playTime("30"); }, "a91e");
    row("interval empty", [](SpControl &c) { c.playTime(""); }, "a901");
    row("interval 1000", [](SpControl &c) { c.playTime("1000"); }, "a9ff");
    row("store 4ch list", [](SpControl &c) { c.saveE2prom(fourEqualHex, 1); }, fourEqualScene1);
    row("store 4ch from preview", [](SpControl &c) { c.anyFourSplit(1, 674, 404, fourEqualCoord, 0); }, fourEqualScene1);
    row("store 4ch border ignored", [](SpControl &c) { c.anyFourSplit(1, 674, 404, fourEqualCoord, 1); }, fourEqualScene1);
    {
        QStringList items;
        for (int k = 1; k <= 18; ++k)
            items << QString("%1").arg(k, 16, 16, QChar('0'));
        QString cmd = "a5";
        for (int k = 1; k <= 18; ++k)
            cmd += byteToHex(k) + items[k - 1];
        cmd += "04";
        const QString list = items.join(",");
        row("store 9ch list", [list](SpControl &c) { c.saveE2prom9ch(list, 4); }, cmd);
    }
    {
        QString hex9 = coordsToHex9ch(674, 404, nineCoord(), 0);
        QString cmd = "a5";
        const QStringList items = hex9.split(",");
        for (int k = 1; k <= 18; ++k)
            cmd += byteToHex(k) + items[k - 1];
        cmd += "02";
        row("store 9ch from preview", [](SpControl &c) { c.anyFourSplit9ch(2, 674, 404, nineCoord(), 1); }, cmd);
    }
    row("scene out of range", [](SpControl &c) { c.saveE2prom(fourEqualHex, 5); },
        fourEqualScene1.left(fourEqualScene1.size() - 2) + "00");
    QTest::newRow("read back 1, literal") << Request([](SpControl &c) { c.readBack(1); }) << "55a60101e0b0";
    row("read back 12", [](SpControl &c) { c.readBack(12); }, "a612");
    QTest::newRow("version, literal") << Request([](SpControl &c) { c.sendVersion(); }) << "55ff010ed1";
}

void TestSpControl::commandFrames()
{
    QFETCH(Request, request);
    QFETCH(QString, frame);
    LogCapture log;
    SpControl ctl;
    QVERIFY(openDevice(ctl));
    request(ctl);
    const QByteArray expected = bytes(frame);
    QVERIFY(dev->waitForReceived(expected.size()));
    QVERIFY(!dev->waitForReceived(expected.size() + 1, 100)); // written once
    QCOMPARE(dev->received().toHex(), expected.toHex());
}

void TestSpControl::commandOutcomes_data()
{
    // The reply to setBorder(1), the first frame (sequence 1).
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<bool>("atOnce"); // else after the 400 ms wait
    QTest::newRow("accepted") << bytes("5510023e3e") << "getAck" << true;
    QTest::newRow("accepted amid other bytes") << bytes("005510023e3eff") << "getAck" << true;
    QTest::newRow("accepted from the second digit") << bytes("05510023e3e0") << "getAck" << true;
    QTest::newRow("rejected") << bytes("55e0022dff") << "missDevice" << true;
    QTest::newRow("rejected and accepted") << bytes("55e0022dff5510023e3e") << "missDevice" << true;
    QTest::newRow("ack of the previous number") << bytes(ackFrameText(0, true)) << "missDevice" << true;
    QTest::newRow("bad crc") << bytes("5510023e3f") << "missDevice" << true;
    QTest::newRow("four bytes") << bytes("5510023e") << "missDevice" << false;
    QTest::newRow("silence") << QByteArray() << "missDevice" << false;
}

void TestSpControl::commandOutcomes()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, outcome);
    QFETCH(bool, atOnce);
    LogCapture log;
    SpControl ctl;
    QVERIFY(openDevice(ctl));
    Outcomes out(ctl);

    ctl.setBorder(1);
    QVERIFY(dev->waitForReceived(5));
    if (!reply.isEmpty())
        dev->write(reply);
    QVERIFY(out.wait(1));
    QCOMPARE(out.events.size(), 1);
    QCOMPARE(out.events[0].name, outcome);
    // Times count from the request; its wait cannot end before 400 ms.
    if (atOnce) {
        QVERIFY2(out.events[0].ms < 400, qPrintable(QString::number(out.events[0].ms)));
        QVERIFY(!log.contains("sp miss device"));
    } else {
        QVERIFY2(out.events[0].ms >= 400 && out.events[0].ms < 700,
                 qPrintable(QString::number(out.events[0].ms)));
        QVERIFY(log.contains("sp miss device"));
    }
    QCOMPARE(log.contains("ack right"), outcome == "getAck");
}

void TestSpControl::readBack_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QList<int>>("pieces"); // sizes of the pieces it arrives in
    QTest::addColumn<QString>("info");      // empty: readBackFail after 400 ms
    QTest::addColumn<QStringList>("logged");

    const QByteArray four = readBackReply(fourWindows, 0);
    const QByteArray nine = readBackReply(nineWindows(), 3);
    QTest::newRow("4 windows, one piece") << four << QList<int>{42} << fourWindowsText
        << QStringList{"get read back 4ch", "readBackSuccess 4ch"};
    QTest::newRow("4 windows, 20 + 22") << four << QList<int>{20, 22} << fourWindowsText
        << QStringList{"get read back 4ch", "readBackSuccess 4ch"};
    QTest::newRow("9 windows, three pieces") << nine << QList<int>{30, 30, 27} << nineWindowsText()
        << QStringList{"get read back 9ch", "get read back xy: " + nineWindowsText(), "readBackSuccess 9ch"};
    QByteArray badCrc = four;
    badCrc[41] = char(badCrc[41] ^ 1);
    QTest::newRow("bad crc") << badCrc << QList<int>{42} << QString()
        << QStringList{"get read back 4ch", "no read back"};
    QTest::newRow("wrong header") << readBackReply(fourWindows, 0, "12") << QList<int>{42} << QString()
        << QStringList{"get read back 4ch", "no read back"};
    QTest::newRow("acknowledgement instead") << bytes("5510023e3e") << QList<int>{5} << QString()
        << QStringList{"no read back"};
    QTest::newRow("silence") << QByteArray() << QList<int>{} << QString() << QStringList{"no read back"};
}

void TestSpControl::readBack()
{
    QFETCH(QByteArray, reply);
    QFETCH(QList<int>, pieces);
    QFETCH(QString, info);
    QFETCH(QStringList, logged);
    LogCapture log;
    SpControl ctl;
    QVERIFY(openDevice(ctl));
    Outcomes out(ctl);

    ctl.readBack(1);
    QVERIFY(dev->waitForReceived(6));
    int at = 0;
    for (int size : pieces) {
        dev->write(reply.mid(at, size));
        at += size;
        if (at < reply.size()) // the worker reads each piece apart
            QTRY_VERIFY_WITH_TIMEOUT(log.contains("saveByte " + QString::fromLatin1(reply.left(at).toHex())), 5000);
    }
    QVERIFY(out.wait(1));
    QCOMPARE(out.events.size(), 1);
    if (info.isEmpty()) {
        QCOMPARE(out.events[0].name, QString("readBackFail"));
        QVERIFY2(out.events[0].ms >= 400 && out.events[0].ms < 700, qPrintable(QString::number(out.events[0].ms)));
    } else {
        QCOMPARE(out.events[0].name, QString("readBackSuccess"));
        QCOMPARE(out.events[0].text, info);
        QVERIFY(out.events[0].ms < 400);
    }
    for (const QString &line : logged)
        QVERIFY2(log.contains(line), qPrintable(line));
}

void TestSpControl::version_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("text");
    QTest::newRow("text up to NUL") << QByteArray("V1.0\0tail", 9) << "versionSuccess" << "V1.0";
    QTest::newRow("whole text without NUL") << QByteArray("MV-9 2.31") << "versionSuccess" << "MV-9 2.31";
    QTest::newRow("UTF-8") << QString("版本 1.2").toUtf8() << "versionSuccess" << "版本 1.2";
    QTest::newRow("NUL first") << QByteArray("\0abcdef", 7) << "versionFail" << "";
    QTest::newRow("too short to deliver") << QByteArray("V1") << "versionFail" << "";
    QTest::newRow("silence") << QByteArray() << "versionFail" << "";
    // Late answers of earlier requests, in the same read as the text or alone.
    const QByteArray ack = bytes(ackFrameText(7, true));
    const QByteArray nak = bytes(ackFrameText(8, false));
    const QByteArray four = readBackReply(fourWindows, 0);
    QTest::newRow("acknowledgement only") << ack << "versionFail" << "";
    QTest::newRow("two acknowledgements in one read") << ack + nak << "versionFail" << "";
    QTest::newRow("read-back reply only") << four << "versionFail" << "";
    QTest::newRow("acknowledgement, then text") << ack + "V1.0" << "versionSuccess" << "V1.0";
    QTest::newRow("text, then read-back reply") << "V1.0" + four << "versionSuccess" << "V1.0";
    // Only printable text is a version: a stray byte or the rest of a frame
    // whose start came before the request makes the whole text none.
    QTest::newRow("stray 55 10 before the text") << QByteArray("\x55\x10V1.0") << "versionFail" << "";
    QTest::newRow("rest of an acknowledgement, then text") << ack.mid(2) + "V1.0" << "versionFail" << "";
    QTest::newRow("line end") << QByteArray("V1.0\r\n") << "versionFail" << "";
    QTest::newRow("bytes that are no UTF-8") << QByteArray("V1.0\xff\xfe") << "versionFail" << "";
}

void TestSpControl::version()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, outcome);
    QFETCH(QString, text);
    LogCapture log;
    SpControl ctl;
    QVERIFY(openDevice(ctl));
    Outcomes out(ctl);

    ctl.sendVersion();
    QVERIFY(dev->waitForReceived(5));
    if (!reply.isEmpty())
        dev->write(reply);
    QVERIFY(out.wait(1));
    QCOMPARE(out.events.size(), 1);
    QCOMPARE(out.events[0].name, outcome);
    QCOMPARE(out.events[0].text, text);
    // A version request always lasts the full wait.
    QVERIFY2(out.events[0].ms >= 400 && out.events[0].ms < 700, qPrintable(QString::number(out.events[0].ms)));
    QCOMPARE(log.contains("no version"), outcome == "versionFail");
}

void TestSpControl::lateAnswerOfEndedRequest_data()
{
    // A device answers the first request 700 ms late, after that request's
    // wait has ended; "Read Version" is pressed 500 ms after it, so the late
    // answer arrives while the version request collects. The device answers
    // the version request itself versionAfter ms late.
    QTest::addColumn<Request>("first");
    QTest::addColumn<QString>("firstOutcome");
    QTest::addColumn<QByteArray>("lateAnswer");
    QTest::addColumn<int>("versionAfter");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("text");
    const Request set = [](SpControl &c) { c.anyFourSplit(1, 674, 404, fourEqualCoord, 0); };
    const Request read = [](SpControl &c) { c.readBack(1); };
    const QByteArray ack = bytes(ackFrameText(1, true));
    QTest::newRow("Set's acknowledgement, version after the wait")
        << set << "missDevice" << ack << 700 << "versionFail" << "";
    QTest::newRow("Read's reply, version after the wait")
        << read << "readBackFail" << readBackReply(fourWindows, 0) << 700 << "versionFail" << "";
    QTest::newRow("Set's acknowledgement after the version")
        << set << "missDevice" << ack << 100 << "versionSuccess" << "V1.0";
    QTest::newRow("Read's 9-window reply before the version")
        << read << "readBackFail" << readBackReply(nineWindows(), 3) << 300 << "versionSuccess" << "V1.0";
}

void TestSpControl::lateAnswerOfEndedRequest()
{
    QFETCH(Request, first);
    QFETCH(QString, firstOutcome);
    QFETCH(QByteArray, lateAnswer);
    QFETCH(int, versionAfter);
    QFETCH(QString, outcome);
    QFETCH(QString, text);
    LogCapture log;
    SpControl ctl;
    QVERIFY(openDevice(ctl));
    Outcomes out(ctl);
    dev->answerEach([=](const QByteArray &frame) -> FakeSerialDevice::Answer {
        if (frame.size() > 1 && quint8(frame.at(1)) == 0xff)
            return {versionAfter, QByteArray("V1.0")};
        return {700, lateAnswer};
    });

    first(ctl);
    QVERIFY(out.wait(1, 1500, 0));
    QCOMPARE(out.events[0].name, firstOutcome);
    QTest::qWait(int(qMax<qint64>(0, 500 - out.now())));
    const qint64 asked = out.now();
    ctl.sendVersion();
    QVERIFY(dev->waitForReceived(dev->received().size() + 5));
    const qint64 deviceAsked = dev->chunks().last().atMs;
    // Long settle: a text after the wait must change nothing.
    QVERIFY(out.wait(2, 1500, versionAfter + 200));
    QCOMPARE(out.events.size(), 2);
    QCOMPARE(out.events[1].name, outcome);
    QCOMPARE(out.events[1].text, text);
    const qint64 after = out.events[1].ms - asked;
    QVERIFY2(after >= 400 && after < 700, qPrintable(QString::number(after)));
    QCOMPARE(log.contains("no version"), outcome == "versionFail");

    // The late answer did arrive while the version request collected.
    qint64 lateAt = -1;
    for (const FakeSerialDevice::Chunk &a : dev->answers()) {
        if (a.bytes == lateAnswer)
            lateAt = a.atMs - deviceAsked;
    }
    QVERIFY2(lateAt > 0 && lateAt < 400, qPrintable(QString::number(lateAt)));
}

void TestSpControl::newRequestGivesUpTheWaitingOne_data()
{
    // A first request, then 100 ms later setBorder(1) (sequence 2), then the reply.
    QTest::addColumn<Request>("first");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<bool>("atOnce");
    const Request command = [](SpControl &c) { c.playScence(); };
    QTest::newRow("ack of the first command") << command << bytes(ackFrameText(1, true)) << "missDevice" << true;
    QTest::newRow("ack of the second command") << command << bytes(ackFrameText(2, true)) << "getAck" << true;
    QTest::newRow("silence") << command << QByteArray() << "missDevice" << false;
    QTest::newRow("read-back reply after a command took over")
        << Request([](SpControl &c) { c.readBack(1); }) << readBackReply(fourWindows, 0) << "missDevice" << true;
    QTest::newRow("version given up")
        << Request([](SpControl &c) { c.sendVersion(); }) << bytes(ackFrameText(2, true)) << "getAck" << true;
}

void TestSpControl::newRequestGivesUpTheWaitingOne()
{
    QFETCH(Request, first);
    QFETCH(QByteArray, reply);
    QFETCH(QString, outcome);
    QFETCH(bool, atOnce);
    LogCapture log;
    SpControl ctl;
    QVERIFY(openDevice(ctl));
    Outcomes out(ctl);

    first(ctl);
    QVERIFY(dev->waitForReceived(5));
    QTest::qWait(100);
    QVERIFY(out.events.isEmpty());
    const qint64 second = out.now();
    const int sentBefore = dev->received().size();
    ctl.setBorder(1);
    QVERIFY(dev->waitForReceived(sentBefore + 5));
    QCOMPARE(dev->received().mid(sentBefore).toHex(), QByteArray("55ab02"
             + crc16Hex("ab02").toLatin1()));
    if (!reply.isEmpty())
        dev->write(reply);
    QVERIFY(out.wait(1, 1500, 500)); // long settle: the first request's wait would end here
    QCOMPARE(out.events.size(), 1);
    QCOMPARE(out.events[0].name, outcome);
    const qint64 after = out.events[0].ms - second;
    // Judged on the reply, before either request's wait could end.
    QCOMPARE(log.contains("sp miss device"), !atOnce);
    if (atOnce)
        QVERIFY2(after < 400, qPrintable(QString::number(after)));
    else
        QVERIFY2(after >= 400 && after < 700, qPrintable(QString::number(after)));
}

void TestSpControl::sequenceRunsOnAcrossRequestsAndReopen()
{
    LogCapture log;
    SpControl ctl;
    QVERIFY(openDevice(ctl));
    Outcomes out(ctl);

    ctl.readBack(2);                       // sequence 1
    QVERIFY(dev->waitForReceived(6));
    QVERIFY(out.wait(1));
    ctl.stopScence();                      // sequence 2
    QVERIFY(dev->waitForReceived(11));
    dev->write(bytes(ackFrameText(2, true)));
    QVERIFY(out.wait(2));
    QCOMPARE(out.events[1].name, QString("getAck"));

    // Reopening the same port (already open here) gives a new worker; the counter goes on.
    QVERIFY(openDevice(ctl));
    ctl.closeSerialPort();
    QVERIFY(openDevice(ctl));
    ctl.playScence();                      // sequence 3
    QVERIFY(dev->waitForReceived(16));
    QCOMPARE(dev->received().toHex(),
             (bytes(commandFrame("a602", 1)) + bytes(commandFrame("aa", 2))
              + bytes(commandFrame("a8", 3))).toHex());
    dev->write(bytes(ackFrameText(3, true)));
    QVERIFY(out.wait(3));
    QCOMPARE(out.events[2].name, QString("getAck"));
    QCOMPARE(ctl.frameing("ab"), commandFrame("ab", 4));
}

void TestSpControl::refusedStoreListSendsNothing()
{
    LogCapture log;
    SpControl ctl;
    QVERIFY(openDevice(ctl));
    Outcomes out(ctl);

    const QStringList seven = fourEqualHex.split(",").mid(0, 7);
    ctl.saveE2prom(seven.join(","), 1);
    QVERIFY(out.wait(1, 1500, 500));
    QCOMPARE(out.events.size(), 1);
    QCOMPARE(out.events[0].name, QString("missDevice"));
    QVERIFY(out.events[0].ms < 400);
    QVERIFY(!log.contains("sp miss device"));
    QVERIFY(log.contains("list error: 7"));
    QVERIFY(dev->received().isEmpty());

    // Nothing was framed: the next command still carries sequence 1.
    ctl.setBorder(1);
    QVERIFY(dev->waitForReceived(5));
    QCOMPARE(dev->received(), bytes("55ab01ccaa"));
}

void TestSpControl::storeListJudgedByItemCount_data()
{
    QTest::addColumn<bool>("nine");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("refused");
    QStringList eight = fourEqualHex.split(",");
    QStringList eighteen;
    for (int k = 1; k <= 18; ++k)
        eighteen << QString("%1").arg(k * 0x1111, 16, 16, QChar('0'));
    QStringList otherEight = eight;
    otherEight[1] = "12ab";
    otherEight[6] = QString();
    QStringList otherEighteen = eighteen;
    otherEighteen[17] += "cdef";
    QTest::newRow("4ch, 9 items") << false << (eight + QStringList{eight[0]}) << true;
    QTest::newRow("9ch, 8 items") << true << eight << true;
    QTest::newRow("4ch, 8 items of other lengths") << false << otherEight << false;
    QTest::newRow("9ch, 18 items, one longer") << true << otherEighteen << false;
}

void TestSpControl::storeListJudgedByItemCount()
{
    QFETCH(bool, nine);
    QFETCH(QStringList, items);
    QFETCH(bool, refused);
    LogCapture log;
    SpControl ctl;
    QVERIFY(openDevice(ctl));
    Outcomes out(ctl);

    if (nine)
        ctl.saveE2prom9ch(items.join(","), 2);
    else
        ctl.saveE2prom(items.join(","), 2);
    // No outcome inside the call: the caller sets itself up after it.
    QVERIFY(out.events.isEmpty());

    if (refused) {
        QVERIFY(out.wait(1, 1500, 500));
        QCOMPARE(out.events.size(), 1);
        QCOMPARE(out.events[0].name, QString("missDevice"));
        QVERIFY(out.events[0].ms < 400);
        QVERIFY(!log.contains("sp miss device"));
        QCOMPARE(log.count(QString("list error: %1").arg(items.size())), 1);
        QVERIFY(dev->received().isEmpty());
        return;
    }
    QString text = "a5";
    for (int k = 0; k < items.size(); ++k)
        text += byteToHex(k + 1) + items[k];
    text += "02";
    const QByteArray frame = bytes(commandFrame(text, 1));
    QVERIFY(dev->waitForReceived(frame.size()));
    QCOMPARE(dev->received().toHex(), frame.toHex());
    dev->write(bytes(ackFrameText(1, true)));
    QVERIFY(out.wait(1));
    QCOMPARE(out.events.size(), 1);
    QCOMPARE(out.events[0].name, QString("getAck"));
    QVERIFY(log.lines().filter("list error").isEmpty());
}

void TestSpControl::openFailures_data()
{
    QTest::addColumn<QString>("com");
    QTest::addColumn<int>("attemptsLogged");
    QTest::newRow("missing port") << "ttyQmissing7" << 300;
    QTest::newRow("refused name") << "../ttyQmissing7" << 0;
    QTest::newRow("placeholder of an empty list") << "[No" << 0;
}

void TestSpControl::openFailures()
{
    QFETCH(QString, com);
    QFETCH(int, attemptsLogged);
    LogCapture log;
    SpControl ctl;
    Outcomes out(ctl);

    QVERIFY(!ctl.openSerialPort(com));
    QCOMPARE(out.events.size(), 1);
    QCOMPARE(out.events[0].name, QString("openSpFailed"));
    QCOMPARE(log.count(QString("0 fail to open serial port ") + com), attemptsLogged ? 1 : 0);
    QCOMPARE(log.lines().filter("fail to open serial port").size(), attemptsLogged);

    // The link is idle: closing does nothing, a command ends by its time-out.
    ctl.closeSerialPort();
    out.restart();
    ctl.setBorder(1);
    QVERIFY(out.wait(1));
    QCOMPARE(out.events.size(), 1);
    QCOMPARE(out.events[0].name, QString("missDevice"));
    QVERIFY2(out.events[0].ms >= 400 && out.events[0].ms < 700, qPrintable(QString::number(out.events[0].ms)));

    // A later open of a real port works.
    QVERIFY(openDevice(ctl));
    ctl.setBorder(1);
    QVERIFY(dev->waitForReceived(5));
    QCOMPARE(dev->received(), bytes(commandFrame("ab", 2)));
}

void TestSpControl::closedPortWritesNothing()
{
    LogCapture log;
    SpControl ctl;
    QVERIFY(openDevice(ctl));
    Outcomes out(ctl);
    ctl.closeSerialPort();

    ctl.setBorder(1);
    QVERIFY(out.wait(1));
    QCOMPARE(out.events[0].name, QString("missDevice"));
    QVERIFY2(out.events[0].ms >= 400 && out.events[0].ms < 700, qPrintable(QString::number(out.events[0].ms)));
    QVERIFY(dev->received().isEmpty());

    // The port is free again: the device end can be opened by another worker.
    QVERIFY(openDevice(ctl));
}

void TestSpControl::reopenDropsTheWaitingReply()
{
    LogCapture log;
    SpControl ctl;
    QVERIFY(openDevice(ctl));
    Outcomes out(ctl);

    ctl.setBorder(1);
    QVERIFY(dev->waitForReceived(5));
    QVERIFY(openDevice(ctl));
    dev->write(bytes("5510023e3e"));
    QVERIFY(out.wait(1));
    QCOMPARE(out.events.size(), 1);
    QCOMPARE(out.events[0].name, QString("missDevice"));
    QVERIFY2(out.events[0].ms >= 400 && out.events[0].ms < 700, qPrintable(QString::number(out.events[0].ms)));
    QVERIFY(log.contains("sp miss device"));
}

void TestSpControl::staleReplyDecidesNothing_data()
{
    // A first request waits; its device answers; the port is opened again (or
    // closed) before the answer, already queued by the old worker, is handled.
    QTest::addColumn<Request>("first");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("reopen");
    QTest::addColumn<bool>("nextCommand");   // setBorder(1), sequence 2, given at once
    QTest::addColumn<QString>("outcome");
    const Request command = [](SpControl &c) { c.playScence(); };
    QTest::newRow("re-open, ack of the next command queued")
        << command << bytes(ackFrameText(2, true)) << true << true << "missDevice";
    QTest::newRow("re-open, ack of the waiting command queued")
        << command << bytes(ackFrameText(1, true)) << true << false << "missDevice";
    QTest::newRow("close, ack of the next command queued")
        << command << bytes(ackFrameText(2, true)) << false << true << "missDevice";
    QTest::newRow("re-open, read-back reply queued")
        << Request([](SpControl &c) { c.readBack(1); }) << readBackReply(fourWindows, 0) << true << false
        << "readBackFail";
    QTest::newRow("re-open, version text queued")
        << Request([](SpControl &c) { c.sendVersion(); }) << QByteArray("V1.05") << true << false
        << "versionFail";
}

void TestSpControl::staleReplyDecidesNothing()
{
    QFETCH(Request, first);
    QFETCH(QByteArray, reply);
    QFETCH(bool, reopen);
    QFETCH(bool, nextCommand);
    QFETCH(QString, outcome);
    LogCapture log;
    SpControl ctl;
    QVERIFY(openDevice(ctl));
    Outcomes out(ctl);

    qint64 lastStart = out.now();
    first(ctl);
    QVERIFY(dev->waitForReceived(5));
    dev->write(reply);
    // Wait for the worker to pass the reply on, without handling events here,
    // so that it is still queued when the port changes. It logs just before
    // it emits; the short pause covers the emission itself.
    const QString readLine = "sp hex read: " + QString::fromLatin1(reply.toHex());
    QElapsedTimer t;
    t.start();
    while (!log.contains(readLine) && t.elapsed() < 2000)
        QThread::msleep(1);
    QVERIFY(log.contains(readLine));
    QThread::msleep(20);

    if (reopen)
        QVERIFY(openDevice(ctl));
    else
        ctl.closeSerialPort();
    if (nextCommand) {
        ctl.setBorder(1);
        lastStart = out.now();
    }
    QVERIFY(out.wait(1, 1500, 300));
    QCOMPARE(out.events.size(), 1);
    QCOMPARE(out.events[0].name, outcome);
    // Decided by a time-out, not by the queued reply.
    const qint64 after = out.events[0].ms - lastStart;
    QVERIFY2(after >= 400 && after < 700, qPrintable(QString::number(after)));

    // The link works on: a command answered by the device is acknowledged.
    if (!reopen)
        QVERIFY(openDevice(ctl));
    out.restart();
    const int sent = dev->received().size();
    ctl.stopScence();
    QVERIFY(dev->waitForReceived(sent + 5));
    const int seq = nextCommand ? 3 : 2;
    QCOMPARE(dev->received().mid(sent), bytes(commandFrame("aa", seq)));
    dev->write(bytes(ackFrameText(seq, true)));
    QVERIFY(out.wait(1));
    QCOMPARE(out.events.size(), 1);
    QCOMPARE(out.events[0].name, QString("getAck"));
}

void TestSpControl::versionTextBeforeCloseCounts_data()
{
    QTest::addColumn<bool>("reopen");
    QTest::newRow("close") << false;
    QTest::newRow("re-open") << true;
}

// The text has reached the controller when the port is closed (or opened
// anew): the request still lasts its full wait and ends with that text.
void TestSpControl::versionTextBeforeCloseCounts()
{
    QFETCH(bool, reopen);
    LogCapture log;
    SpControl ctl;
    QVERIFY(openDevice(ctl));
    Outcomes out(ctl);

    ctl.sendVersion();
    QVERIFY(dev->waitForReceived(5));
    dev->write(QByteArray("V1.05"));
    QElapsedTimer t;
    t.start();
    while (!log.contains("sp hex read: 56312e3035") && t.elapsed() < 2000)
        QTest::qWait(5);
    QVERIFY(log.contains("sp hex read: 56312e3035"));
    // Let the delivery be handled before the port goes.
    QTest::qWait(30);
    QVERIFY(out.events.isEmpty());

    if (reopen)
        QVERIFY(openDevice(ctl));
    else
        ctl.closeSerialPort();
    QVERIFY(out.wait(1));
    QCOMPARE(out.events.size(), 1);
    QCOMPARE(out.events[0].name, QString("versionSuccess"));
    QCOMPARE(out.events[0].text, QString("V1.05"));
    QVERIFY2(out.events[0].ms >= 380 && out.events[0].ms < 700, qPrintable(QString::number(out.events[0].ms)));
    QVERIFY(!log.contains("no version"));
}

void TestSpControl::goneDeviceReportedAndReopened_data()
{
    QTest::addColumn<bool>("commandWaiting");
    QTest::newRow("idle link") << false;
    QTest::newRow("command waiting") << true;
}

// The device's end of the line goes away while the port is open (socat ended,
// as an adapter pulled out): the port is closed, the interface is told as of
// a port that failed to open, and a later open on a new line works.
void TestSpControl::goneDeviceReportedAndReopened()
{
    QFETCH(bool, commandWaiting);
    LogCapture log;
    SpControl ctl;
    QVERIFY(openDevice(ctl));
    Outcomes out(ctl);
    QSignalSpy failed(&ctl, &SpControl::openSpFailed);

    if (commandWaiting) {
        ctl.setBorder(1);
        QVERIFY(dev->waitForReceived(5));
    }
    const qint64 goneAt = out.now();
    dev->endLink();

    // Five seconds from the loss, with events handled: the process keeps
    // under 5 % of a core, and the loss is reported once.
    const qint64 cpuBefore = processCpuMs();
    QElapsedTimer wall;
    wall.start();
    while (wall.elapsed() < 5000)
        failed.wait(int(qMax<qint64>(1, 5000 - wall.elapsed())));
    const qint64 used = processCpuMs() - cpuBefore;
    const qint64 spent = wall.elapsed();
    QVERIFY2(used * 100 < 5 * spent, qPrintable(QString("%1 ms of CPU in %2 ms").arg(used).arg(spent)));
    QCOMPARE(failed.count(), 1);
    QVERIFY(log.contains("serial port gone " + dev->hostName()));

    if (commandWaiting) {
        // Told at once; the command still ends with its miss at the time-out.
        QCOMPARE(out.events.size(), 2);
        QCOMPARE(out.events[0].name, QString("openSpFailed"));
        QCOMPARE(out.events[1].name, QString("missDevice"));
        QVERIFY2(out.events[0].ms - goneAt < 400, qPrintable(QString::number(out.events[0].ms - goneAt)));
        QVERIFY2(out.events[1].ms >= 400 && out.events[1].ms < 700, qPrintable(QString::number(out.events[1].ms)));
        QVERIFY(log.contains("sp miss device"));
    } else {
        QCOMPARE(out.events.size(), 1);
        QCOMPARE(out.events[0].name, QString("openSpFailed"));
        QVERIFY2(out.events[0].ms - goneAt < 400, qPrintable(QString::number(out.events[0].ms - goneAt)));
    }

    // The link is closed: closing it again tells nothing more.
    ctl.closeSerialPort();
    QVERIFY(!failed.wait(100));

    // The device is back on a new line: the next open commands it.
    FakeSerialDevice back;
    QVERIFY(back.start());
    setPortDeviceFolder(back.folder());
    QVERIFY(ctl.openSerialPort(back.hostName()));
    out.restart();
    ctl.stopScence();
    const int seq = commandWaiting ? 2 : 1;
    QVERIFY(back.waitForReceived(5));
    QCOMPARE(back.received(), bytes(commandFrame("aa", seq)));
    back.write(bytes(ackFrameText(seq, true)));
    QVERIFY(out.wait(1));
    QCOMPARE(out.events.size(), 1);
    QCOMPARE(out.events[0].name, QString("getAck"));
    QCOMPARE(failed.count(), 1);
}

void TestSpControl::readBackOfAnEarlierRequest_data()
{
    // Scene s of the device holds window s full screen. Read is pressed,
    // then again pressAfter ms after each failure; each entry of reads is
    // what one Read took, scene by scene (see readAll). A queueing device is
    // made prompt for the last Read.
    QTest::addColumn<int>("lateOne");   // the read-back answered late, counted from 1 (0: none)
    QTest::addColumn<int>("lateMs");
    QTest::addColumn<int>("otherMs");   // every other answer
    QTest::addColumn<bool>("inTurn");   // one request at a time, otherMs each
    QTest::addColumn<int>("pressAfter");
    QTest::addColumn<QStringList>("reads");

    // Scene 2's late answer comes within the next Read's scene 1 request,
    // about 300 or 100 ms into it, or 25 ms after that request's own answer:
    // which of the two answers which request cannot be told, so that scene
    // fails, and the Read after it reads every scene.
    QTest::newRow("one answer 1150 ms late, read again 0.3 s after")
        << 2 << 1150 << 300 << false << 300 << QStringList{"1x", "x", "1234"};
    QTest::newRow("one answer 1150 ms late, read again 0.5 s after")
        << 2 << 1150 << 300 << false << 500 << QStringList{"1x", "x", "1234"};
    QTest::newRow("one answer 1150 ms late, read again 0.25 s after, answers crossing")
        << 2 << 1150 << 300 << false << 250 << QStringList{"1x", "x", "1234"};
    // The late answer comes before the next Read, long before or 200 ms
    // before its first request, whose own answer then comes at once.
    QTest::newRow("one answer 1150 ms late, read again 3.2 s after")
        << 2 << 1150 << 300 << false << 3200 << QStringList{"1x", "1234"};
    QTest::newRow("one answer 1150 ms late, the others prompt, read again 0.8 s after")
        << 2 << 1150 << 30 << false << 800 << QStringList{"1x", "1234"};
    // Longer than the link's wait: each Read fails at scene 1, and the old
    // answers, still coming, mislead no later Read.
    QTest::newRow("one request at a time, 700 ms each")
        << 0 << 0 << 700 << true << 300 << QStringList{"x", "x", "1234"};
    QTest::newRow("one request at a time, 450 ms each")
        << 0 << 0 << 450 << true << 300 << QStringList{"x", "x", "1234"};
}

void TestSpControl::readBackOfAnEarlierRequest()
{
    QFETCH(int, lateOne);
    QFETCH(int, lateMs);
    QFETCH(int, otherMs);
    QFETCH(bool, inTurn);
    QFETCH(int, pressAfter);
    QFETCH(QStringList, reads);
    LogCapture log;
    SpControl ctl;
    QVERIFY(openDevice(ctl));
    Outcomes out(ctl);

    struct Device { int each; QList<qint64> asked; };
    auto device = QSharedPointer<Device>::create();
    device->each = otherMs;
    FakeSerialDevice *line = dev;
    line->setInTurn(inTurn);
    line->answerEach([=](const QByteArray &chunk) -> FakeSerialDevice::Answer {
        if (chunk.size() < 6 || quint8(chunk.at(1)) != 0xa6)
            return {0, QByteArray()};
        device->asked << line->elapsedMs();
        const bool late = device->asked.size() == lateOne;
        return {late ? lateMs : device->each, sceneFrame(quint8(chunk.at(2)))};
    });

    QStringList got;
    for (int i = 0; i < reads.size(); ++i) {
        if (i > 0) {
            QTest::qWait(pressAfter);
            if (inTurn && i == reads.size() - 1)
                device->each = 30;
        }
        got << readAll(ctl, out);
    }
    QString figures = "reads " + got.join(" ");
    if (lateOne > 0 && device->asked.size() > lateOne) {
        const qint64 into = device->asked.at(lateOne - 1) + lateMs - device->asked.at(lateOne);
        figures += QString(", the late answer %1 ms into the next request").arg(into);
    }
    qInfo("%s", qPrintable(figures));
    // Never a scene that took another's layout: each Read takes its scenes
    // in order, or fails.
    QCOMPARE(got, reads);
}

QTEST_GUILESS_MAIN(TestSpControl)
#include "tst_spcontrol.moc"

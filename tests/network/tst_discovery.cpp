#include "fakedevice.h"
#include "logcapture.h"
#include "udpcontrol.h"

#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "eventwait.h"
#include <QUdpSocket>

#include <functional>
#include <memory>

// Search, network configuration and the address test through the controller,
// against fake devices on loopback addresses. Runs inside a network namespace
// of its own: broadcasts go out of its loopback only.
namespace {

const QString HostIp = QStringLiteral("127.0.0.1");

struct Stamped {
    QString name;
    qint64 atMs;
    QString text;
};

// Every signal the controller gives the interface, on the fake devices' clock.
class Heard : public QObject
{
    Q_OBJECT
public:
    explicit Heard(UdpControl *c)
    {
        auto add = [this](const char *name, QString text = QString()) {
            list << Stamped{QString::fromLatin1(name), FakeDevice::clockMs(), text};
        };
        connect(c, &UdpControl::searchProgressAdd, this, [=] { add("progress"); });
        connect(c, &UdpControl::searchFinishSig, this, [=] { add("searchEnd"); });
        connect(c, &UdpControl::haveDevice, this, [=](QString info) { add("device", info); });
        connect(c, &UdpControl::getDeviceAckSig, this, [=] { add("ack"); });
        connect(c, &UdpControl::setDeviceFinishSig, this, [=] { add("configEnd"); });
        connect(c, &UdpControl::hadUsedIpSig, this, [=] { add("used"); });
        connect(c, &UdpControl::notUseIpSig, this, [=] { add("free"); });
    }
    QList<Stamped> named(const QString &name) const
    {
        QList<Stamped> out;
        for (const Stamped &s : list)
            if (s.name == name)
                out << s;
        return out;
    }
    bool waitFor(const QString &name, int boundMs)
    {
        return waitUntil([&] { return !named(name).isEmpty(); }, boundMs);
    }
    QList<Stamped> list;
};

QList<FakeDevice::Frame> broadcasts(const FakeDevice &device)
{
    QList<FakeDevice::Frame> out;
    for (const FakeDevice::Frame &f : device.frames(FakeDevice::ConfigPort))
        if (f.broadcast)
            out << f;
    return out;
}

// A datagram to the host's configuration port from the host's own address,
// as the host hears its own broadcast.
void sendFromHost(const QByteArray &bytes)
{
    QUdpSocket socket;
    socket.bind(QHostAddress(HostIp), 0);
    socket.writeDatagram(bytes, QHostAddress(HostIp), FakeDevice::ConfigPort);
}

using Call = std::function<void(UdpControl &)>;

} // namespace

Q_DECLARE_METATYPE(Call)

class tst_Discovery : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void search();
    void secondRequestHeldBeforeItLeaves();
    void searchReplySizes_data();
    void searchReplySizes();
    void configDatagram();
    void configEnds_data();
    void configEnds();
    void configWithoutHostAddress();
    void addressTest();
    void setDeviceAnswersWhetherItStarted_data();
    void setDeviceAnswersWhetherItStarted();
    void completionOutOfTurn_data();
    void completionOutOfTurn();
};

void tst_Discovery::initTestCase()
{
    // Settings of this run stay in a folder of its own.
    static QTemporaryDir config;
    QVERIFY(config.isValid());
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QCoreApplication::setOrganizationName(QStringLiteral("QuorTest"));
}

void tst_Discovery::search()
{
    UdpControl control;
    control.initPort(HostIp);
    FakeDevice device(QStringLiteral("127.0.0.2"));
    QVERIFY(device.start());
    device.setMac(QByteArray::fromHex("001122334455"));
    Heard heard(&control);

    const qint64 t0 = FakeDevice::clockMs();
    control.searchDevice();
    settle(100);
    control.searchDevice(); // dropped: one search at a time
    sendFromHost(device.searchReply());
    QVERIFY(heard.waitFor("searchEnd", 3000));
    const qint64 end = heard.named("searchEnd").at(0).atMs - t0;
    // 21 ticks of a coarse 40 ms timer, each of which may come up to 5% early.
    QVERIFY2(end >= 798 && end < 1100, qPrintable(QString::number(end)));

    // A reply after the end is not reported.
    device.sendFrom(FakeDevice::ConfigPort, QHostAddress(HostIp), FakeDevice::ConfigPort, device.searchReply());
    settle(150);

    QCOMPARE(heard.named("progress").size(), 21);
    QCOMPARE(heard.list.last().name, QStringLiteral("searchEnd"));
    const QList<FakeDevice::Frame> requests = broadcasts(device);
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].bytes, FakeDevice::searchRequest());
    QCOMPARE(requests[1].bytes, FakeDevice::searchRequest());
    // On the 1st and the 11th tick, counted from the call.
    QVERIFY2(requests[0].atMs - t0 >= 38 && requests[0].atMs - t0 < 200,
             qPrintable(QString::number(requests[0].atMs - t0)));
    QVERIFY2(requests[1].atMs - t0 >= 418 && requests[1].atMs - t0 < 600,
             qPrintable(QString::number(requests[1].atMs - t0)));
    // Answered both broadcasts: reported twice; the host's own datagram not at all.
    const QList<Stamped> found = heard.named("device");
    QCOMPARE(found.size(), 2);
    for (const Stamped &s : found)
        QCOMPARE(s.text, QStringLiteral("127.0.0.2,001122334455,8234"));

    // A new search after the end runs with a fresh task.
    heard.list.clear();
    control.searchDevice();
    QVERIFY(heard.waitFor("searchEnd", 3000));
    QCOMPARE(heard.named("progress").size(), 21);
    QCOMPARE(heard.named("device").size(), 2);
}

// The window's thread is held 300 ms between the search's asking for its
// second request and the socket sending it: a device that answers only that
// request, 150 ms after it came, is found, and the search ends no sooner
// than 400 ms after the request left.
void tst_Discovery::secondRequestHeldBeforeItLeaves()
{
    UdpControl control;
    control.initPort(HostIp);
    FakeDevice device(QStringLiteral("127.0.0.2"));
    QVERIFY(device.start());
    device.setSearchAnswer(2, 150);
    Heard heard(&control);
    // The 11th step is relayed just before the send its tick asked for.
    int steps = 0;
    connect(&control, &UdpControl::searchProgressAdd, this, [&steps] {
        if (++steps != 11)
            return;
        QElapsedTimer busy;
        busy.start();
        while (busy.elapsed() < 300) {
        }
    });
    const qint64 t0 = FakeDevice::clockMs();
    control.searchDevice();
    QVERIFY(heard.waitFor("searchEnd", 3000));
    settle(100);

    const QList<FakeDevice::Frame> requests = broadcasts(device);
    QCOMPARE(requests.size(), 2);
    const qint64 asked = heard.named("progress").at(10).atMs;
    const qint64 left = requests[1].atMs;
    const qint64 end = heard.named("searchEnd").at(0).atMs;
    const QString times = QStringLiteral("second request asked for at %1 ms, left at %2 ms, end at %3 ms, %4 found")
                              .arg(asked - t0).arg(left - t0).arg(end - t0).arg(heard.named("device").size());
    qInfo().noquote() << times;
    QVERIFY2(left - asked >= 295, qPrintable(times));
    QVERIFY2(end - left >= 395 && end - left < 480, qPrintable(times));
    QCOMPARE(heard.named("device").size(), 1);
    QCOMPARE(heard.named("progress").size(), 21);
}

void tst_Discovery::searchReplySizes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("reports");
    QTest::newRow("35") << 35 << 2;
    QTest::newRow("34") << 34 << 0;
    QTest::newRow("36") << 36 << 0;
}

void tst_Discovery::searchReplySizes()
{
    QFETCH(int, size);
    QFETCH(int, reports);
    UdpControl control;
    control.initPort(HostIp);
    FakeDevice device(QStringLiteral("127.0.0.3"));
    QVERIFY(device.start());
    device.setSearchReplySize(size);
    Heard heard(&control);
    control.searchDevice();
    QVERIFY(heard.waitFor("searchEnd", 3000));
    QCOMPARE(heard.named("device").size(), reports);
    QCOMPARE(broadcasts(device).size(), 2);
}

void tst_Discovery::configDatagram()
{
    // The host address of the worked example lives on this namespace's loopback.
    QCOMPARE(QProcess::execute(QStringLiteral("ip"),
                               {"addr", "add", "192.168.1.20/32", "dev", "lo"}), 0);
    QSettings().setValue(QStringLiteral("network/accessCode"), QStringLiteral("123456"));
    LogCapture log;
    UdpControl control;
    control.initPort(QStringLiteral("192.168.1.20"));
    FakeDevice device(QStringLiteral("127.0.0.2"));
    QVERIFY(device.start());
    device.setMac(QByteArray::fromHex("001a2b3c4d5e"));
    Heard heard(&control);

    control.setDevice(QStringLiteral("001a2b3c4d5e"), QStringLiteral("192.168.1.150"));
    QVERIFY(heard.waitFor("ack", 1000));
    QSettings().remove(QStringLiteral("network/accessCode"));

    const QList<FakeDevice::Frame> sent = broadcasts(device);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].hex(), QStringLiteral("001a2b3c4d5e" "313233343536" "1401a8c0" "2a20"
                                           "9601a8c0" "2a20" "0101a8c0" "0000c2010300000000ffffff"));
    // Neither the datagram nor the access code reaches the log.
    QCOMPARE(log.lines().filter(QStringLiteral("313233343536")), QStringList());
    QCOMPARE(log.count(QStringLiteral("set device:001a2b3c4d5e,192.168.1.150")), 1);
}

// How the device answers, what else happens, and when and how it ends.
void tst_Discovery::configEnds_data()
{
    QTest::addColumn<QString>("mac");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("minMs");
    QTest::addColumn<int>("maxMs");
    QTest::addColumn<int>("sends");

    // The first broadcast goes out on the 2nd tick, 60 ms, and a silent task
    // ends on the 6th, 180 ms; the 30 ms timer is coarse, each tick may come
    // up to 5% of it early. An answer must end the task before the 6th tick
    // could (171 ms), and silence before a wait counted from the last
    // broadcast would (285 ms).
    QTest::newRow("echo after the first broadcast")
            << "020000000002" << int(FakeDevice::EchoConfig) << "" << "ack" << 57 << 171 << 1;
    QTest::newRow("wrong echo ends it at once")
            << "020000000002" << int(FakeDevice::WrongEcho) << "" << "configEnd" << 57 << 171 << 1;
    QTest::newRow("silence") << "020000000002" << int(FakeDevice::NoEcho) << "" << "configEnd"
                             << 171 << 285 << 3;
    QTest::newRow("upper-case mac echoed") << "02000000000A" << int(FakeDevice::EchoConfig) << ""
                                           << "configEnd" << 57 << 171 << 1;
    QTest::newRow("second call only logs") << "020000000002" << int(FakeDevice::NoEcho) << "second"
                                           << "configEnd" << 171 << 285 << 3;
    QTest::newRow("own broadcast heard") << "020000000002" << int(FakeDevice::NoEcho) << "host"
                                         << "configEnd" << 171 << 285 << 3;
}

void tst_Discovery::configEnds()
{
    QFETCH(QString, mac);
    QFETCH(int, answer);
    QFETCH(QString, extra);
    QFETCH(QString, result);
    QFETCH(int, minMs);
    QFETCH(int, maxMs);
    QFETCH(int, sends);

    LogCapture log;
    UdpControl control;
    control.initPort(HostIp);
    FakeDevice device(QStringLiteral("127.0.0.2"));
    QVERIFY(device.start());
    device.setMac(QByteArray::fromHex(mac.toLatin1()));
    device.setConfigAnswer(FakeDevice::ConfigAnswer(answer));
    Heard heard(&control);
    if (extra == "host") {
        // The host hears its own broadcast: equal to the command, not an echo.
        connect(&device, &FakeDevice::frameReceived, this, [](quint16, QByteArray bytes) {
            sendFromHost(bytes);
        }, Qt::DirectConnection);
    }

    const qint64 t0 = FakeDevice::clockMs();
    control.setDevice(mac, QStringLiteral("127.0.0.9"));
    if (extra == "second") {
        settle(10);
        control.setDevice(QStringLiteral("0200000000ff"), QStringLiteral("127.0.0.10"));
    }
    QVERIFY(waitUntil([&] { return !heard.named("ack").isEmpty()
                                         || !heard.named("configEnd").isEmpty(); }, 1000));
    settle(150); // no broadcast and no second result may follow

    QCOMPARE(heard.list.size(), 1);
    QCOMPARE(heard.list[0].name, result);
    const qint64 at = heard.list[0].atMs - t0;
    QVERIFY2(at >= minMs && at < maxMs, qPrintable(QString::number(at)));
    const QList<FakeDevice::Frame> sent = broadcasts(device);
    QCOMPARE(sent.size(), sends);
    for (const FakeDevice::Frame &f : sent)
        QVERIFY(f.hex().startsWith(mac.toLower() + "303030303030"));
    if (sends == 3) {
        // Each on its own tick, counted from the call: a late tick shifts
        // one broadcast, not the ones after it, and by no more than an
        // answer may be late.
        for (int i = 0; i < 3; ++i) {
            const int due = 60 + 30 * i;
            const qint64 at = sent[i].atMs - t0;
            QVERIFY2(at >= due - due / 20 && at < due + 111, qPrintable(QString::number(at)));
        }
    }
    QCOMPARE(log.count(QStringLiteral("set device:")), extra == "second" ? 2 : 1);
}

void tst_Discovery::configWithoutHostAddress()
{
    UdpControl control;
    FakeDevice device(QStringLiteral("127.0.0.2"));
    QVERIFY(device.start());
    Heard heard(&control);
    control.setDevice(QStringLiteral("020000000002"), QStringLiteral("127.0.0.9"));
    control.setDevice(QStringLiteral("020000000002"), QStringLiteral("127.0.0.9"));
    QVERIFY(heard.waitFor("configEnd", 1000));
    settle(250);
    QCOMPARE(heard.list.size(), 1);
    QCOMPARE(device.frames().size(), 0);
}

void tst_Discovery::addressTest()
{
    UdpControl control;
    Heard heard(&control);
    control.pingIp(HostIp, HostIp);
    control.pingIp(HostIp, QStringLiteral("10.1.2.3")); // dropped while the first runs
    QVERIFY(heard.waitFor("used", 5000));
    settle(200);
    QCOMPARE(heard.list.size(), 1);

    heard.list.clear();
    control.pingIp(HostIp, QStringLiteral("10.1.2.3"));
    QVERIFY(heard.waitFor("free", 5000));
    QCOMPARE(heard.list.size(), 1);
}

void tst_Discovery::setDeviceAnswersWhetherItStarted_data()
{
    QTest::addColumn<bool>("bound");
    QTest::addColumn<QString>("result");
    QTest::newRow("bound host address") << true << "configEnd";
    QTest::newRow("no host address") << false << "configEnd";
}

// The caller learns whether the result that follows is its own: a call while
// a configuration runs is dropped and answers false.
void tst_Discovery::setDeviceAnswersWhetherItStarted()
{
    QFETCH(bool, bound);
    QFETCH(QString, result);
    UdpControl control;
    if (bound)
        control.initPort(HostIp);
    FakeDevice device(QStringLiteral("127.0.0.2"));
    QVERIFY(device.start());
    Heard heard(&control);

    QVERIFY(control.setDevice(QStringLiteral("020000000002"), QStringLiteral("127.0.0.9")));
    QVERIFY(!control.setDevice(QStringLiteral("020000000003"), QStringLiteral("127.0.0.10")));
    QVERIFY(heard.waitFor(result, 1000));
    settle(250);
    QCOMPARE(heard.list.size(), 1);
    QCOMPARE(heard.list[0].name, result);

    // Once the result is in, the next call starts again.
    heard.list.clear();
    QVERIFY(control.setDevice(QStringLiteral("020000000002"), QStringLiteral("127.0.0.9")));
    QVERIFY(heard.waitFor(result, 1000));
}

void tst_Discovery::completionOutOfTurn_data()
{
    // An operation, one of its completion slots called by someone other than
    // its task, and the result the operation itself gives.
    QTest::addColumn<Call>("start");
    QTest::addColumn<Call>("outOfTurn");
    QTest::addColumn<QString>("slotName");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("result");
    const Call search = [](UdpControl &c) { c.searchDevice(); };
    const Call config = [](UdpControl &c) {
        c.setDevice(QStringLiteral("020000000002"), QStringLiteral("127.0.0.9")); };
    const Call ping = [](UdpControl &c) { c.pingIp(HostIp, HostIp); };
    const Call command = [](UdpControl &c) { c.setBorder(3, QStringLiteral("127.0.0.2"), 1); };
    const struct {
        const char *name;
        Call start;
        Call call;
        const char *result;
    } cases[] = {
        {"searchFinish", search, [](UdpControl &c) { c.searchFinish(); }, "searchEnd"},
        {"setDeviceFinish", config, [](UdpControl &c) { c.setDeviceFinish(); }, "configEnd"},
        {"getDeviceAckSlot", config, [](UdpControl &c) { c.getDeviceAckSlot(); }, "configEnd"},
        {"hadUsedIp", ping, [](UdpControl &c) { c.hadUsedIp(); }, "used"},
        {"notUseIp", ping, [](UdpControl &c) { c.notUseIp(); }, "used"},
        {"stopReceive", command, [](UdpControl &c) { c.stopReceive(0); }, "getAck"},
        {"recvTimeOut", command, [](UdpControl &c) { c.recvTimeOut(0); }, "getAck"},
    };
    for (const auto &k : cases) {
        for (bool running : {true, false}) {
            QTest::newRow(qPrintable(QString::fromLatin1(k.name) + (running ? ", while running" : ", while idle")))
                << k.start << k.call << QString::fromLatin1(k.name) << running << QString::fromLatin1(k.result);
        }
    }
    QTest::newRow("recvTimeOut of no slot") << command << Call([](UdpControl &c) { c.recvTimeOut(200); })
                                            << "recvTimeOut" << true << "getAck";
}

// A completion slot acts only for its own task's final result: called by
// anyone else it returns at once, reports nothing, and the operation ends as
// it would have.
void tst_Discovery::completionOutOfTurn()
{
    QFETCH(Call, start);
    QFETCH(Call, outOfTurn);
    QFETCH(QString, slotName);
    QFETCH(bool, running);
    QFETCH(QString, result);
    UdpControl control;
    control.initPort(HostIp);
    FakeDevice device(QStringLiteral("127.0.0.2"));
    QVERIFY(device.start());
    Heard heard(&control);
    connect(&control, &UdpControl::getAck, &heard, [&heard] {
        heard.list << Stamped{QStringLiteral("getAck"), FakeDevice::clockMs(), QString()}; });
    connect(&control, &UdpControl::missDevice, &heard, [&heard] {
        heard.list << Stamped{QStringLiteral("missDevice"), FakeDevice::clockMs(), QString()}; });
    auto results = [&heard] {
        QStringList names;
        for (const Stamped &s : heard.list)
            if (s.name != QLatin1String("progress") && s.name != QLatin1String("device"))
                names << s.name;
        return names;
    };
    LogCapture log;

    int expected = 0;
    if (running) {
        start(control);
        ++expected;
    }
    outOfTurn(control);
    QVERIFY(results().isEmpty());
    QCOMPARE(log.count(slotName + QStringLiteral(" out of turn, ignored")), 1);
    if (running) {
        QVERIFY(waitUntil([&] { return !results().isEmpty(); }, 3000));
        settle(100);
        QCOMPARE(results(), QStringList{result});
    }

    // The next operation of the same kind runs and reports as usual.
    start(control);
    ++expected;
    QVERIFY(waitUntil([&] { return results().size() >= expected; }, 3000));
    settle(250);
    QCOMPARE(results(), QStringList(QVector<QString>(expected, result).toList()));
}

QTEST_GUILESS_MAIN(tst_Discovery)
#include "tst_discovery.moc"

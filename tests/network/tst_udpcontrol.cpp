#include "fakedevice.h"
#include "logcapture.h"
#include "setscence.h"
#include "udpcontrol.h"
#include "udpworker.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QUdpSocket>

#include <functional>
#include <memory>

namespace {

const QString HostIp = QStringLiteral("127.0.0.1");
const QString DeviceIp = QStringLiteral("127.0.0.2");
const QString OtherIp = QStringLiteral("127.0.0.3");

// True while some socket holds ip:port (an exclusive bind then fails).
bool isBound(const QString &ip, quint16 port)
{
    QUdpSocket probe;
    return !probe.bind(QHostAddress(ip), port, QAbstractSocket::DontShareAddress);
}

QString crcHex(const QString &hex)
{
    return QStringLiteral("%1").arg(FakeDevice::crc16(QByteArray::fromHex(hex.toLatin1())), 4, 16,
                                    QLatin1Char('0'));
}

// The frame a fresh controller sends for command text cmd: its first, so
// sequence number 1.
QString firstFrame(const QString &cmd)
{
    return QStringLiteral("55") + cmd + QStringLiteral("01") + crcHex(cmd + QStringLiteral("01"));
}

// Every result the controller reports, with the time it came.
struct Result {
    int row;
    bool acked;
    qint64 atMs;
};

class Results : public QObject
{
    Q_OBJECT
public:
    explicit Results(UdpControl *control)
        : acks(control, &UdpControl::getAck), misses(control, &UdpControl::missDevice)
    {
        connect(control, &UdpControl::getAck, this, [this](int row) { list << Result{row, true, FakeDevice::clockMs()}; });
        connect(control, &UdpControl::missDevice, this, [this](int row) { list << Result{row, false, FakeDevice::clockMs()}; });
    }
    // Waits until n results are in, at most boundMs.
    bool waitFor(int n, int boundMs)
    {
        QElapsedTimer t;
        t.start();
        while (list.size() < n && t.elapsed() < boundMs)
            QTest::qWait(5);
        return list.size() >= n;
    }
    QSignalSpy acks;
    QSignalSpy misses;
    QList<Result> list;
};

} // namespace

class tst_UdpControl : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void initPortIgnoresSameOrEmptyAddress();
    void bindFailure_data();
    void bindFailure();
    void commandOutcome_data();
    void commandOutcome();
    void replyFromAnotherDeviceDoesNotCount();
    void frame255IsAcceptedByReplyCarryingZero();
    void unusableAddress_data();
    void unusableAddress();
    void storeScenceWithBadWindowList_data();
    void storeScenceWithBadWindowList();
    void commandTexts_data();
    void commandTexts();
    void twoHundredCommandsAtOnce();
    void slotsAreReusedLowestFirst();
    void commandFromResultHandler();
    void slotFinishedAgainFromItsResultHandler();
    void sendFailureGivesOneError();
    void failedWorkerSendsNothingMore();
    void destroyWhileCommandsRun();

private:
    std::unique_ptr<UdpControl> control;
    std::unique_ptr<FakeDevice> device;
};

void tst_UdpControl::init()
{
    control.reset(new UdpControl);
    device.reset(new FakeDevice(DeviceIp));
    QVERIFY(device->start());
}

void tst_UdpControl::cleanup()
{
    control.reset();
    device.reset();
}

// The same address again, or none, leaves the bound workers alone: a command
// in flight on them still gets its answer.
void tst_UdpControl::initPortIgnoresSameOrEmptyAddress()
{
    QSignalSpy errors(control.get(), &UdpControl::error);
    control->initPort(HostIp);
    QVERIFY(isBound(HostIp, 8234));
    QVERIFY(isBound(HostIp, 1500));

    device->setMode(FakeDevice::Late, 300);
    Results results(control.get());
    control->setBorder(7, DeviceIp, 1);
    control->initPort(HostIp);
    control->initPort(QString());
    QVERIFY(results.waitFor(1, 2500));
    QCOMPARE(results.list.at(0).row, 7);
    QVERIFY(results.list.at(0).acked);
    QCOMPARE(errors.count(), 0);
}

void tst_UdpControl::bindFailure_data()
{
    QTest::addColumn<QString>("hostIp");
    QTest::addColumn<int>("takenPort");   // held by someone else first, 0 for none
    QTest::addColumn<int>("errorCount");
    QTest::addColumn<bool>("configBound"); // what is left bound afterwards
    QTest::newRow("address not on this host") << QStringLiteral("192.0.2.1") << 0 << 2 << false;
    // The configuration worker is bound after the command worker has failed.
    QTest::newRow("command port taken") << HostIp << 8234 << 1 << true;
    QTest::newRow("config port taken") << HostIp << 1500 << 1 << false;
}

// One error per failed bind, and the workers that failed are replaced; the
// same address then does nothing, another binds afresh.
void tst_UdpControl::bindFailure()
{
    QFETCH(QString, hostIp);
    QFETCH(int, takenPort);
    QFETCH(int, errorCount);
    QFETCH(bool, configBound);

    QUdpSocket blocker;
    if (takenPort)
        QVERIFY(blocker.bind(QHostAddress(hostIp), quint16(takenPort), QAbstractSocket::DontShareAddress));
    LogCapture log;
    QSignalSpy errors(control.get(), &UdpControl::error);
    control->initPort(hostIp);
    QCOMPARE(errors.count(), errorCount);
    QCOMPARE(log.count(QStringLiteral("failed to bind")), errorCount);
    blocker.close();
    // Withdrawn workers go once the event loop runs again.
    QTest::qWait(20);
    const bool local = hostIp == HostIp;
    if (local) {
        QVERIFY(!isBound(hostIp, 8234));
        QCOMPARE(isBound(hostIp, 1500), configBound);
    }

    control->initPort(hostIp);
    QTest::qWait(20);
    QCOMPARE(errors.count(), errorCount);
    if (local)
        QVERIFY(!isBound(hostIp, 8234));

    const QString another = QStringLiteral("127.0.0.5");
    control->initPort(another);
    QTest::qWait(20);
    QCOMPARE(errors.count(), errorCount);
    QVERIFY(isBound(another, 8234));
    QVERIFY(isBound(another, 1500));
    if (local)
        QVERIFY(!isBound(hostIp, 1500));
}

void tst_UdpControl::commandOutcome_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("modeArg");
    QTest::addColumn<bool>("acked");
    QTest::addColumn<int>("resultMs");    // after the call
    QTest::addColumn<int>("sends");
    QTest::addColumn<int>("errorLines");

    QTest::newRow("acknowledges at once") << int(FakeDevice::Acknowledge) << 0 << true << 600 << 1 << 0;
    QTest::newRow("silent") << int(FakeDevice::Silent) << 0 << false << 1800 << 3 << 0;
    QTest::newRow("rejects") << int(FakeDevice::Reject) << 0 << false << 1800 << 3 << 3;
    QTest::newRow("acknowledges 2nd copy") << int(FakeDevice::AcknowledgeNth) << 2 << true << 900 << 2 << 0;
    QTest::newRow("acknowledges 3rd copy") << int(FakeDevice::AcknowledgeNth) << 3 << true << 1200 << 3 << 0;
    QTest::newRow("wrong crc") << int(FakeDevice::WrongCrc) << 0 << false << 1800 << 3 << 0;
    QTest::newRow("wrong sequence number") << int(FakeDevice::WrongSequence) << 0 << false << 1800 << 3 << 0;
    QTest::newRow("reply split in two") << int(FakeDevice::Split) << 0 << true << 600 << 1 << 0;
    QTest::newRow("late, before the second send") << int(FakeDevice::Late) << 150 << true << 750 << 1 << 0;
    QTest::newRow("late, after the second send") << int(FakeDevice::Late) << 450 << true << 1050 << 2 << 0;
    QTest::newRow("too late") << int(FakeDevice::Late) << 1300 << false << 1800 << 3 << 0;
}

// What reaches the wire and what the interface hears, per device behaviour.
void tst_UdpControl::commandOutcome()
{
    QFETCH(int, mode);
    QFETCH(int, modeArg);
    QFETCH(bool, acked);
    QFETCH(int, resultMs);
    QFETCH(int, sends);
    QFETCH(int, errorLines);

    control->initPort(HostIp);
    device->setMode(FakeDevice::Mode(mode), modeArg);
    LogCapture log;
    Results results(control.get());
    const qint64 t0 = FakeDevice::clockMs();
    control->playScence(4, DeviceIp);
    QVERIFY(results.waitFor(1, 2500));
    // Nothing further comes: no second result, no later send.
    while (FakeDevice::clockMs() - t0 < 1950)
        QTest::qWait(10);

    QCOMPARE(results.list.size(), 1);
    QCOMPARE(results.list.at(0).row, 4);
    QCOMPARE(results.list.at(0).acked, acked);
    // The task's timer is precise: nothing comes before its time, and less
    // than a 300 ms tick late leaves room for load while a step taken a tick
    // late still fails.
    const qint64 took = results.list.at(0).atMs - t0;
    QVERIFY2(took >= resultMs && took < resultMs + 300, qPrintable(QString::number(took)));

    const QList<FakeDevice::Frame> frames = device->frames(FakeDevice::CommandPort);
    QCOMPARE(frames.size(), sends);
    for (int k = 0; k < frames.size(); ++k) {
        const qint64 at = frames.at(k).atMs - t0;
        QVERIFY2(at >= 600 + 300 * k && at < 600 + 300 * (k + 1), qPrintable(QString::number(at)));
        QCOMPARE(frames.at(k).hex(), firstFrame(QStringLiteral("a8")));
        QCOMPARE(frames.at(k).from, QHostAddress(HostIp));
        QCOMPARE(frames.at(k).fromPort, quint16(8234));
    }
    QCOMPARE(log.count(QStringLiteral("error")), errorLines);
    QCOMPARE(log.count(QStringLiteral("miss row: 4")), acked ? 0 : 1);
}

// A correct acknowledgement sent by a device other than the one commanded
// does not end the command.
void tst_UdpControl::replyFromAnotherDeviceDoesNotCount()
{
    control->initPort(HostIp);
    device->setMode(FakeDevice::Silent);
    FakeDevice other(OtherIp);
    QVERIFY(other.start());
    connect(device.get(), &FakeDevice::frameReceived, &other, [&other](quint16, QByteArray frame) {
        other.sendFrom(FakeDevice::CommandPort, QHostAddress(HostIp), 8234,
                       FakeDevice::ackFor(FakeDevice::frameSeq(frame), true));
    });
    Results results(control.get());
    control->stopScence(2, DeviceIp);
    QVERIFY(results.waitFor(1, 2500));
    QCOMPARE(results.misses.count(), 1);
    QCOMPARE(results.acks.count(), 0);
    QCOMPARE(device->frameCount(FakeDevice::CommandPort), 3);
}

void tst_UdpControl::frame255IsAcceptedByReplyCarryingZero()
{
    control->initPort(HostIp);
    control->seqNum = 254;
    Results results(control.get());
    control->playScence(0, DeviceIp);
    QVERIFY(results.waitFor(1, 2500));
    QVERIFY(results.list.at(0).acked);
    control->playScence(1, DeviceIp);
    QVERIFY(results.waitFor(2, 2500));
    QVERIFY(results.list.at(1).acked);

    const QList<FakeDevice::Frame> frames = device->frames(FakeDevice::CommandPort);
    QCOMPARE(frames.size(), 2);
    QCOMPARE(FakeDevice::frameSeq(frames.at(0).bytes), 255);
    QCOMPARE(FakeDevice::frameSeq(frames.at(1).bytes), 0);
}

void tst_UdpControl::unusableAddress_data()
{
    QTest::addColumn<QString>("devIp");
    QTest::newRow("empty") << QString();
    QTest::newRow("three parts") << QStringLiteral("127.0.2");
    QTest::newRow("part above 255") << QStringLiteral("127.0.0.300");
    // The device's address with a leading zero: refused, not read either way.
    QTest::newRow("leading zero") << QStringLiteral("127.0.0.02");
    QTest::newRow("not an address") << QStringLiteral("device");
    QTest::newRow("IPv6") << QStringLiteral("::1");
}

// Nothing is sent and no number is used; the row is still answered, later,
// like any result.
void tst_UdpControl::unusableAddress()
{
    QFETCH(QString, devIp);
    control->initPort(HostIp);
    QSignalSpy errors(control.get(), &UdpControl::error);
    Results results(control.get());
    control->setResolution(9, devIp, 1);
    QCOMPARE(results.misses.count(), 0);
    QVERIFY(results.waitFor(1, 200));
    QCOMPARE(results.misses.count(), 1);
    QCOMPARE(results.misses.at(0).at(0).toInt(), 9);

    control->setBorder(3, DeviceIp, 0);
    QVERIFY(results.waitFor(2, 2500));
    QVERIFY(results.list.at(1).acked);
    const QList<FakeDevice::Frame> frames = device->frames(FakeDevice::CommandPort);
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames.at(0).hex(), firstFrame(QStringLiteral("ac")));
    QCOMPARE(errors.count(), 0);
}

void tst_UdpControl::storeScenceWithBadWindowList_data()
{
    QTest::addColumn<bool>("nineChannels");
    QTest::addColumn<int>("items");
    QTest::newRow("4 channels, 7 items") << false << 7;
    QTest::newRow("4 channels, 9 items") << false << 9;
    QTest::newRow("9 channels, 8 items") << true << 8;
}

// A store-scene command without its windows is not sent: the row is missed.
void tst_UdpControl::storeScenceWithBadWindowList()
{
    QFETCH(bool, nineChannels);
    QFETCH(int, items);
    control->initPort(HostIp);
    LogCapture log;
    Results results(control.get());
    QStringList list;
    for (int i = 0; i < items; ++i)
        list << QStringLiteral("0000000002800168");
    if (nineChannels)
        control->saveE2prom9ch(5, DeviceIp, list.join(QLatin1Char(',')), 1);
    else
        control->saveE2prom(5, DeviceIp, list.join(QLatin1Char(',')), 1);
    QCOMPARE(results.misses.count(), 0); // reported after the call, not inside it
    QVERIFY(results.waitFor(1, 200));
    QCOMPARE(results.misses.count(), 1);
    QCOMPARE(results.misses.at(0).at(0).toInt(), 5);
    QCOMPARE(log.count(QStringLiteral("list error:")), 1);
    QTest::qWait(700);
    QCOMPARE(device->frameCount(FakeDevice::CommandPort), 0);
}

using Command = std::function<void(UdpControl *, int row, const QString &ip)>;
Q_DECLARE_METATYPE(Command)

void tst_UdpControl::commandTexts_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("text");

    const QString fourWindows = QStringLiteral(
            "4,4,333,198,337,4,333,198,4,202,333,198,337,202,333,198,0,674,404");
    // Every window the whole layout area of a 674 x 404 preview.
    QStringList nineWindows;
    for (int i = 0; i < 9; ++i)
        nineWindows << QStringLiteral("4,4,666,396");
    nineWindows << QStringLiteral("0,674,404");
    QString nineText = QStringLiteral("a5");
    for (int k = 1; k <= 18; ++k)
        nineText += QStringLiteral("%1").arg(k, 2, 16, QLatin1Char('0'))
                + (k <= 9 ? QStringLiteral("0000000004fe02ce") : QStringLiteral("00000000077e0436"));
    QStringList eightItems;
    for (int i = 0; i < 8; ++i)
        eightItems << QStringLiteral("%1").arg(i, 16, 16, QLatin1Char('0'));
    QString eightText = QStringLiteral("a5");
    for (int k = 1; k <= 8; ++k)
        eightText += QStringLiteral("0%1").arg(k) + eightItems.at(k - 1);
    // The right count is all that is asked: items of other lengths go out as they are.
    QStringList otherItems = eightItems;
    otherItems[1] = QStringLiteral("12ab");
    otherItems[4] = QString();
    otherItems[7] += QStringLiteral("cdef");
    QString otherText = QStringLiteral("a5");
    for (int k = 1; k <= 8; ++k)
        otherText += QStringLiteral("0%1").arg(k) + otherItems.at(k - 1);

    QTest::newRow("show borders") << Command([](UdpControl *c, int r, const QString &ip) { c->setBorder(r, ip, 2); })
                                  << QStringLiteral("ab");
    QTest::newRow("hide borders") << Command([](UdpControl *c, int r, const QString &ip) { c->setBorder(r, ip, 0); })
                                  << QStringLiteral("ac");
    QTest::newRow("resolution 3") << Command([](UdpControl *c, int r, const QString &ip) { c->setResolution(r, ip, 3); })
                                  << QStringLiteral("a703");
    QTest::newRow("resolution out of range") << Command([](UdpControl *c, int r, const QString &ip) { c->setResolution(r, ip, -1); })
                                             << QStringLiteral("a700");
    QTest::newRow("start switching") << Command([](UdpControl *c, int r, const QString &ip) { c->playScence(r, ip); })
                                     << QStringLiteral("a8");
    QTest::newRow("stop switching") << Command([](UdpControl *c, int r, const QString &ip) { c->stopScence(r, ip); })
                                    << QStringLiteral("aa");
    QTest::newRow("interval 30 s") << Command([](UdpControl *c, int r, const QString &ip) { c->playTime(r, ip, QStringLiteral("30")); })
                                   << QStringLiteral("a91e");
    QTest::newRow("interval above 255") << Command([](UdpControl *c, int r, const QString &ip) { c->playTime(r, ip, QStringLiteral("1000")); })
                                        << QStringLiteral("a9ff");
    QTest::newRow("scene, 4 channels")
            << Command([fourWindows](UdpControl *c, int r, const QString &ip) { c->anyFourSplit(r, ip, 1, 674, 404, fourWindows, 1); })
            << QStringLiteral("a5010000000002800168020280000004fe01680300000168028002ce040280016804fe02ce"
                              "050000000003c0021c0603c00000077e021c070000021c03c004360803c0021c077e043601");
    QTest::newRow("scene, 9 channels, scene 4")
            << Command([nineWindows](UdpControl *c, int r, const QString &ip) {
                   c->anyFourSplit9ch(r, ip, 4, 674, 404, nineWindows.join(QLatin1Char(',')), 0); })
            << nineText + QStringLiteral("04");
    QTest::newRow("stored windows, scene out of range")
            << Command([eightItems](UdpControl *c, int r, const QString &ip) { c->saveE2prom(r, ip, eightItems.join(QLatin1Char(',')), 5); })
            << eightText + QStringLiteral("00");
    QTest::newRow("stored windows of other lengths")
            << Command([otherItems](UdpControl *c, int r, const QString &ip) { c->saveE2prom(r, ip, otherItems.join(QLatin1Char(',')), 2); })
            << otherText + QStringLiteral("02");
}

// Each per-device slot puts its command on the wire, framed, to the device's
// command port.
void tst_UdpControl::commandTexts()
{
    QFETCH(Command, command);
    QFETCH(QString, text);
    control->initPort(HostIp);
    Results results(control.get());
    command(control.get(), 6, DeviceIp);
    QVERIFY(results.waitFor(1, 2500));
    QCOMPARE(results.acks.count(), 1);
    QCOMPARE(results.acks.at(0).at(0).toInt(), 6);
    const QList<FakeDevice::Frame> frames = device->frames(FakeDevice::CommandPort);
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames.at(0).hex(), firstFrame(text));
}

// Two hundred devices commanded at once: every row is answered exactly once;
// a further command finds no slot and is missed at once, having used its
// sequence number.
void tst_UdpControl::twoHundredCommandsAtOnce()
{
    device.reset();
    control->initPort(HostIp);
    FakeDeviceGroup group;
    QVERIFY(group.start(DeviceIp, UdpControl::SlotCount));
    for (int i = 1; i < group.size(); i += 2)
        group.at(i)->setMode(FakeDevice::Silent);

    LogCapture log;
    Results results(control.get());
    for (int row = 0; row < UdpControl::SlotCount; ++row)
        control->playScence(row, group.at(row)->ip());
    control->playScence(UdpControl::SlotCount, group.at(0)->ip());
    QVERIFY(results.waitFor(1, 300));
    QCOMPARE(results.list.at(0).row, UdpControl::SlotCount);
    QVERIFY(!results.list.at(0).acked);
    QCOMPARE(log.count(QStringLiteral("no free slot")), 1);

    QVERIFY(results.waitFor(UdpControl::SlotCount + 1, 3000));
    QTest::qWait(100);
    QCOMPARE(results.list.size(), UdpControl::SlotCount + 1);
    QVector<int> seen(UdpControl::SlotCount, 0);
    for (const Result &r : results.list.mid(1)) {
        QVERIFY(r.row >= 0 && r.row < UdpControl::SlotCount);
        ++seen[r.row];
        QCOMPARE(r.acked, r.row % 2 == 0);
    }
    QCOMPARE(seen, QVector<int>(UdpControl::SlotCount, 1));
    QCOMPARE(control->slotBusy, QVector<bool>(UdpControl::SlotCount, false));

    // Every device saw only its own frame, numbered in call order.
    for (int i = 0; i < group.size(); ++i) {
        const QList<FakeDevice::Frame> frames = group.at(i)->frames(FakeDevice::CommandPort);
        QCOMPARE(frames.size(), i % 2 == 0 ? 1 : 3);
        QCOMPARE(FakeDevice::frameSeq(frames.at(0).bytes), i + 1);
    }
    // Frame 201 went to no one.
    group.at(0)->clearFrames();
    control->playScence(0, group.at(0)->ip());
    QVERIFY(results.waitFor(UdpControl::SlotCount + 2, 2500));
    QCOMPARE(FakeDevice::frameSeq(group.at(0)->frames(FakeDevice::CommandPort).at(0).bytes), 202);
}

void tst_UdpControl::slotsAreReusedLowestFirst()
{
    control->initPort(HostIp);
    FakeDevice silent(OtherIp);
    QVERIFY(silent.start());
    silent.setMode(FakeDevice::Silent);
    Results results(control.get());
    control->playScence(0, DeviceIp);
    control->playScence(1, OtherIp);
    QCOMPARE(control->slotBusy.mid(0, 3), (QVector<bool>{true, true, false}));
    QVERIFY(results.waitFor(1, 2500));
    QCOMPARE(results.list.at(0).row, 0);
    QCOMPARE(control->slotBusy.mid(0, 3), (QVector<bool>{false, true, false}));
    control->playScence(2, DeviceIp);
    QCOMPARE(control->slotBusy.mid(0, 3), (QVector<bool>{true, true, false}));
    QCOMPARE(control->scenceList.at(0)->getRow(), 2);
    QVERIFY(results.waitFor(3, 2500));
}

// A command sent while a result is handled takes another slot; the finished
// slot is free again afterwards with a fresh pair, and both commands complete.
void tst_UdpControl::commandFromResultHandler()
{
    control->initPort(HostIp);
    Results results(control.get());
    QVector<bool> busyInHandler;
    QMetaObject::Connection again = connect(control.get(), &UdpControl::getAck, this, [&](int row) {
        if (row != 0)
            return;
        control->playScence(1, DeviceIp);
        busyInHandler = control->slotBusy.mid(0, 3);
    });
    control->playScence(0, DeviceIp);
    QVERIFY(results.waitFor(2, 3000));
    disconnect(again);
    QCOMPARE(busyInHandler, (QVector<bool>{true, true, false}));
    QCOMPARE(results.list.at(0).row, 0);
    QCOMPARE(results.list.at(1).row, 1);
    QVERIFY(results.list.at(1).acked);
    QCOMPARE(control->slotBusy.mid(0, 3), (QVector<bool>{false, false, false}));
    QVERIFY(!control->threadList.at(0)->isRunning() && !control->threadList.at(0)->isFinished());
    QCOMPARE(control->threadList.at(0)->stackSize(), 256u * 1024u);
    // Slot 0 works again.
    control->playScence(2, DeviceIp);
    QVERIFY(results.waitFor(3, 3000));
    QCOMPARE(results.list.at(2).row, 2);
    QVERIFY(results.list.at(2).acked);
    QCOMPARE(device->frames(FakeDevice::CommandPort).size(), 3);
}

// A result handler that calls the completion slots of the slot being
// finished, while the task's result is still being delivered, finishes
// nothing a second time: one result for the row, and the slot works on.
void tst_UdpControl::slotFinishedAgainFromItsResultHandler()
{
    control->initPort(HostIp);
    LogCapture log;
    Results results(control.get());
    bool reentered = false;
    QMetaObject::Connection again = connect(control.get(), &UdpControl::getAck, this, [&](int row) {
        if (row != 0 || reentered)
            return;
        reentered = true;
        control->stopReceive(0);
        control->recvTimeOut(0);
    });
    control->playScence(0, DeviceIp);
    QVERIFY(results.waitFor(1, 3000));
    QTest::qWait(100);
    disconnect(again);
    QVERIFY(reentered);
    QCOMPARE(results.acks.count(), 1);
    QCOMPARE(results.misses.count(), 0);
    QCOMPARE(log.count(QStringLiteral("stopReceive out of turn, ignored")), 1);
    QCOMPARE(log.count(QStringLiteral("recvTimeOut out of turn, ignored")), 1);
    QCOMPARE(control->slotBusy.at(0), false);

    control->playScence(1, DeviceIp);
    QCOMPARE(control->slotBusy.mid(0, 2), (QVector<bool>{true, false}));
    QVERIFY(results.waitFor(2, 3000));
    QCOMPARE(results.list.at(1).row, 1);
    QVERIFY(results.list.at(1).acked);
}

// A bound worker that cannot send is replaced, and the interface is told once
// even though the command had relayed that worker's failures.
void tst_UdpControl::sendFailureGivesOneError()
{
    control->initPort(HostIp);
    QSignalSpy errors(control.get(), &UdpControl::error);
    Results results(control.get());
    control->sendCmd(1, DeviceIp, QString(70000 * 2, QLatin1Char('a')));
    QVERIFY(errors.wait(1000));
    QVERIFY(results.waitFor(1, 2500));
    QCOMPARE(results.misses.count(), 1);
    QCOMPARE(errors.count(), 1);
    QVERIFY(!isBound(HostIp, 8234));
    QVERIFY(!isBound(HostIp, 1500));
    QCOMPARE(device->frameCount(FakeDevice::CommandPort), 0);
}

// Sends already queued to a worker when it fails go nowhere: the failed
// socket would otherwise bind itself anew and still put them on the wire.
void tst_UdpControl::failedWorkerSendsNothingMore()
{
    control->initPort(HostIp);
    QSignalSpy errors(control.get(), &UdpControl::error);
    UdpWorker *worker = control->cmdWorker;
    const auto queueSend = [worker](const QString &cmd) {
        QMetaObject::invokeMethod(worker, "send", Qt::QueuedConnection, Q_ARG(QString, DeviceIp),
                                  Q_ARG(int, FakeDevice::CommandPort), Q_ARG(QString, cmd));
    };
    // Too long for one datagram: the worker fails on it.
    queueSend(QString(70000 * 2, QLatin1Char('a')));
    queueSend(firstFrame(QStringLiteral("a8")));
    QVERIFY(errors.wait(1000));
    QTest::qWait(200);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(device->frameCount(FakeDevice::CommandPort), 0);
}

// Closing the window mid-command: running task threads are stopped and
// waited for before anything is destroyed.
void tst_UdpControl::destroyWhileCommandsRun()
{
    control->initPort(HostIp);
    device->setMode(FakeDevice::Silent);
    const qint64 t0 = FakeDevice::clockMs();
    for (int row = 0; row < 20; ++row)
        control->playScence(row, DeviceIp);
    // Between the first sends and the second.
    QTRY_COMPARE_WITH_TIMEOUT(device->frameCount(FakeDevice::CommandPort), 20, 1500);
    QElapsedTimer t;
    t.start();
    control.reset();
    QVERIFY(t.elapsed() < 1000);
    // Past the time of the second sends: none went out.
    QTest::qWait(int(qMax<qint64>(0, t0 + 1000 - FakeDevice::clockMs())));
    QCOMPARE(device->frameCount(FakeDevice::CommandPort), 20);
}

QTEST_GUILESS_MAIN(tst_UdpControl)
#include "tst_udpcontrol.moc"

#include "commandframe.h"
#include "devicecommands.h"
#include "fakedevice.h"
#include "logcapture.h"
#include "readback.h"
#include "udpcontrol.h"
#include "udpworker.h"
#include "windowconversion.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

#include <atomic>
#include <memory>

namespace {

const QString HostIp = QStringLiteral("127.0.0.1");
const QString DeviceIp = QStringLiteral("127.0.0.2");
const QString OtherIp = QStringLiteral("127.0.0.3");
const quint16 CommandPort = FakeDevice::CommandPort;

// The tasks' timers are precise: nothing comes before its time. Late by less
// than the version task's 200 ms tick leaves room for a loaded machine, and a
// step taken a tick late still fails.
const int Late = 200;

#define QVERIFY_AROUND(actual, expected)                                                      \
    do {                                                                                      \
        const qint64 a_ = (actual);                                                           \
        const qint64 e_ = (expected);                                                         \
        QVERIFY2(a_ >= e_ && a_ < e_ + Late,                                                  \
                 qPrintable(QStringLiteral("%1 ms, expected about %2 ms").arg(a_).arg(e_)));  \
    } while (false)

// The LayoutInfoText a device gives back for windows that the window
// conversion produced, in the resolution the device shows.
QString predictedLayoutInfo(int channels, double w, double h, const QString &coord, int reso)
{
    const QString hexList = channels == 4 ? coordsToHex4ch(w, h, coord, 0) : coordsToHex9ch(w, h, coord, 0);
    const QStringList items = hexList.split(QLatin1Char(','));
    const int first = reso == 0 ? 0 : channels;
    QString text;
    for (int k = 0; k < channels; ++k) {
        const QString item = items.at(first + k);
        const int x1 = item.mid(0, 4).toInt(nullptr, 16);
        const int y1 = item.mid(4, 4).toInt(nullptr, 16);
        const int x2 = item.mid(8, 4).toInt(nullptr, 16);
        const int y2 = item.mid(12, 4).toInt(nullptr, 16);
        text += QStringLiteral("%1,%2,%3,%4,").arg(x1).arg(y1).arg(x2 - x1).arg(y2 - y1);
    }
    return text + QString::number(reso);
}

QVector<quint16> quadrants()
{
    return {0, 0, 638, 358, 640, 0, 1278, 358, 0, 360, 638, 718, 640, 360, 1278, 718};
}

QVector<quint16> grid(int n)
{
    QVector<quint16> corners;
    for (int k = 0; k < n; ++k)
        corners << quint16(10 * k) << quint16(20 * k) << quint16(100 + 10 * k) << quint16(200 + 20 * k);
    return corners;
}

// Scene s of a 4-window layout on a 674 x 404 preview: window s fills the
// picture, the others are small in its top-left corner.
QString fullScreenScene(int s)
{
    QStringList f;
    for (int k = 1; k <= 4; ++k) {
        if (k == s)
            f << QStringLiteral("4,4,666,396");
        else
            f << QStringLiteral("4,4,8,8");
    }
    return f.join(QLatin1Char(',')) + QStringLiteral(",0,674,404");
}

QByteArray withFreshCrc(QByteArray frame)
{
    const quint16 crc = FakeDevice::crc16(frame.mid(1, frame.size() - 3));
    frame[frame.size() - 2] = char(crc >> 8);
    frame[frame.size() - 1] = char(crc & 0xFF);
    return frame;
}

// Frames of one command code that the device received, in order.
QList<FakeDevice::Frame> framesOf(const FakeDevice &device, quint8 code)
{
    QList<FakeDevice::Frame> result;
    for (const FakeDevice::Frame &f : device.frames(CommandPort)) {
        if (f.bytes.size() > 1 && quint8(f.bytes[1]) == code)
            result << f;
    }
    return result;
}

// The four result signals of read-back and version, with the times they came.
class Outcomes : public QObject
{
    Q_OBJECT
public:
    explicit Outcomes(UdpControl *control)
        : readOk(control, &UdpControl::readBackSuccess),
          readFail(control, &UdpControl::readBackFail),
          versionOk(control, &UdpControl::versionSuccess),
          versionFail(control, &UdpControl::versionFail),
          errors(control, &UdpControl::error)
    {
        auto stamp = [this]() { times << FakeDevice::clockMs(); };
        connect(control, &UdpControl::readBackSuccess, this, stamp);
        connect(control, &UdpControl::readBackFail, this, stamp);
        connect(control, &UdpControl::versionSuccess, this, stamp);
        connect(control, &UdpControl::versionFail, this, stamp);
    }
    int total() const { return times.size(); }
    bool waitFor(int n, int boundMs)
    {
        QElapsedTimer t;
        t.start();
        while (total() < n && t.elapsed() < boundMs)
            QTest::qWait(5);
        return total() >= n;
    }

    QSignalSpy readOk;
    QSignalSpy readFail;
    QSignalSpy versionOk;
    QSignalSpy versionFail;
    QSignalSpy errors;
    QList<qint64> times;
};

// The window's Read: scenes 1 to 4 asked for 150 ms after the start and
// then every 1500 ms, scene 4 once more, stopped by the first failure or
// once all four have their layouts. finished() tells how it ended.
class BatchRead : public QObject
{
    Q_OBJECT
public:
    explicit BatchRead(UdpControl *control)
        : control(control)
    {
        timer.setTimerType(Qt::PreciseTimer);
        connect(&timer, &QTimer::timeout, this, &BatchRead::step);
        connect(control, &UdpControl::readBackSuccess, this, [this](QString info) {
            if (!timer.isActive())
                return;
            if (got.value(asking - 1).isEmpty())
                got[asking - 1] = info;
            if (!got.contains(QString()))
                end(true);
        });
        connect(control, &UdpControl::readBackFail, this, [this]() {
            if (timer.isActive())
                end(false);
        });
    }
    void start()
    {
        got = QStringList{QString(), QString(), QString(), QString()};
        flag = 0;
        asking = 0;
        startedAt = FakeDevice::clockMs();
        timer.start(150);
    }
    bool running() const { return timer.isActive(); }

    QStringList got;          // the layout each scene took, empty when none
    int asking = 0;           // the scene asked for last
    qint64 startedAt = 0;
    qint64 endedAt = 0;
    bool succeeded = false;

signals:
    void finished();

private:
    void step()
    {
        if (++flag >= 6) {
            end(false);
            return;
        }
        timer.setInterval(1500);
        asking = qMin(flag, 4);
        control->readBack(DeviceIp, asking);
    }
    void end(bool ok)
    {
        timer.stop();
        succeeded = ok;
        endedAt = FakeDevice::clockMs();
        emit finished();
    }

    UdpControl *control;
    QTimer timer;
    int flag = 0;
};

} // namespace

class tst_ReadbackVersion : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void storeThenReadBack_data();
    void storeThenReadBack();
    void silentDevice_data();
    void silentDevice();
    void readBackReplyChecks_data();
    void readBackReplyChecks();
    void versionReply_data();
    void versionReply();
    void lateAnswerOfEndedRequest_data();
    void lateAnswerOfEndedRequest();
    void secondRequestWhileRunning_data();
    void secondRequestWhileRunning();
    void cancelledResultDoesNotEndNextReadBack();
    void lateDeviceEachSceneItsOwn_data();
    void lateDeviceEachSceneItsOwn();
    void frameWaitingBeforeTheSendIsIgnored();
    void slowDeviceNoSceneTakesAnother_data();
    void slowDeviceNoSceneTakesAnother();
    void lateRequestThenReadAgain_data();
    void lateRequestThenReadAgain();
    void unusableAddress_data();
    void unusableAddress();

private:
    void storeFullScreenScenes();
    QStringList ownLayouts() const;
    static QString describe(const QStringList &got, const QStringList &own);

    std::unique_ptr<UdpControl> control;
    std::unique_ptr<FakeDevice> device;
    std::unique_ptr<FakeDevice> other;
};

void tst_ReadbackVersion::init()
{
    control.reset(new UdpControl);
    control->initPort(HostIp);
    device.reset(new FakeDevice(DeviceIp));
    QVERIFY(device->start());
    other.reset(new FakeDevice(OtherIp));
    QVERIFY(other->start());
    other->setMode(FakeDevice::Silent);
}

void tst_ReadbackVersion::cleanup()
{
    control.reset();
    device.reset();
    other.reset();
}

void tst_ReadbackVersion::storeThenReadBack_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("reso");
    QTest::addColumn<int>("scene");
    QTest::addColumn<double>("dispW");
    QTest::addColumn<double>("dispH");
    QTest::addColumn<QString>("coord");

    const QString four = QStringLiteral("4,4,300,160,304,4,300,160,4,164,300,160,304,164,300,160,0,608,328");
    const QString fourOdd = QStringLiteral("10.5,20.25,150,90,200,30,250,140,50,180,120,100,400,200,190,110");
    QString nine;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            nine += QStringLiteral("%1,%2,%3,%4,").arg(4 + 200.5 * c).arg(4 + 106.75 * r).arg(200.5).arg(106.75);
    }
    nine += QStringLiteral("3,609.5,328.25");

    QTest::newRow("4 windows, 1280x720") << 4 << 0 << 1 << 608.0 << 328.0 << four;
    QTest::newRow("4 windows, 1920x1080") << 4 << 3 << 4 << 571.0 << 333.0 << fourOdd;
    QTest::newRow("9 windows, 1280x720") << 9 << 0 << 2 << 609.5 << 328.25 << nine;
    QTest::newRow("9 windows, 1920x1080") << 9 << 1 << 3 << 609.5 << 328.25 << nine;
}

// What a scene was stored as comes back as the window conversion predicts;
// the read-back is asked for once, 600 ms after the call, and its frame
// carries the counter the commands before it advanced.
void tst_ReadbackVersion::storeThenReadBack()
{
    QFETCH(int, channels);
    QFETCH(int, reso);
    QFETCH(int, scene);
    QFETCH(double, dispW);
    QFETCH(double, dispH);
    QFETCH(QString, coord);

    QSignalSpy acks(control.get(), &UdpControl::getAck);
    control->setResolution(0, DeviceIp, reso);
    QVERIFY(acks.wait(2500));
    if (channels == 4)
        control->anyFourSplit(0, DeviceIp, scene, dispW, dispH, coord, 0);
    else
        control->anyFourSplit9ch(0, DeviceIp, scene, dispW, dispH, coord, 0);
    QVERIFY(acks.count() == 2 || acks.wait(2500));

    Outcomes out(control.get());
    const qint64 start = FakeDevice::clockMs();
    control->readBack(DeviceIp, scene);
    QVERIFY(out.waitFor(1, 2500));
    QCOMPARE(out.readOk.count(), 1);
    const QString info = out.readOk.at(0).at(0).toString();
    QCOMPARE(info, predictedLayoutInfo(channels, dispW, dispH, coord, reso));
    QCOMPARE(info.split(QLatin1Char(',')).size(), channels == 4 ? 17 : 37);
    QVERIFY_AROUND(out.times.at(0) - start, 600);

    QTest::qWait(400);
    const QList<FakeDevice::Frame> asks = framesOf(*device, 0xA6);
    QCOMPARE(asks.size(), 1);
    QCOMPARE(asks.at(0).hex(), commandFrame(readBackCommand(scene), 3));
    QCOMPARE(out.total(), 1);
}

void tst_ReadbackVersion::silentDevice_data()
{
    QTest::addColumn<bool>("version");
    QTest::addColumn<QList<int>>("sendsAt");
    QTest::addColumn<int>("failAt");
    QTest::addColumn<int>("missLines");

    QTest::newRow("read-back") << false << QList<int>{600, 900, 1200} << 1800 << 1;
    QTest::newRow("version") << true << QList<int>{200} << 600 << 0;
}

void tst_ReadbackVersion::silentDevice()
{
    QFETCH(bool, version);
    QFETCH(QList<int>, sendsAt);
    QFETCH(int, failAt);
    QFETCH(int, missLines);

    device->setMode(FakeDevice::Silent);
    LogCapture log;
    Outcomes out(control.get());
    const qint64 start = FakeDevice::clockMs();
    if (version)
        control->readVersion(DeviceIp);
    else
        control->readBack(DeviceIp, 2);
    QVERIFY(out.waitFor(1, failAt + 1000));
    QCOMPARE(version ? out.versionFail.count() : out.readFail.count(), 1);
    QVERIFY_AROUND(out.times.at(0) - start, failAt);

    QTest::qWait(400);
    QCOMPARE(out.total(), 1);
    const QList<FakeDevice::Frame> asks = framesOf(*device, version ? 0xFF : 0xA6);
    QCOMPARE(asks.size(), sendsAt.size());
    for (int i = 0; i < asks.size(); ++i) {
        QVERIFY_AROUND(asks.at(i).atMs - start, sendsAt.at(i));
        QCOMPARE(asks.at(i).hex(), version ? commandFrame(versionCommand(), 1)
                                           : commandFrame(readBackCommand(2), 1));
    }
    QCOMPARE(log.count(QStringLiteral("read back miss")), missLines);
}

void tst_ReadbackVersion::readBackReplyChecks_data()
{
    QTest::addColumn<QList<QByteArray>>("datagrams");
    QTest::addColumn<bool>("fromOther");
    QTest::addColumn<QString>("expected");

    const QByteArray four = FakeDevice::readBackFrame(quadrants(), 0);
    const QByteArray nine = FakeDevice::readBackFrame(grid(9), 2);
    QByteArray badCrc = four;
    badCrc[41] = char(badCrc[41] ^ 0x04);
    QByteArray badCrc9 = nine;
    badCrc9[85] = char(badCrc9[85] ^ 0x80);
    QByteArray header = four;
    header[1] = char(0x12);
    header = withFreshCrc(header);
    QByteArray trailing = four + char(0x00);

    const QString quadText = QStringLiteral("0,0,638,358,640,0,638,358,0,360,638,358,640,360,638,358,0");
    QString gridText;
    for (int k = 0; k < 9; ++k)
        gridText += QStringLiteral("%1,%2,100,200,").arg(10 * k).arg(20 * k);
    gridText += QStringLiteral("2");

    QTest::newRow("valid, 4 windows") << QList<QByteArray>{four} << false << quadText;
    QTest::newRow("valid, 9 windows") << QList<QByteArray>{nine} << false << gridText;
    QTest::newRow("stray bytes, then valid") << QList<QByteArray>{QByteArray("xyz"), four} << false << quadText;
    QTest::newRow("crc bit flipped") << QList<QByteArray>{badCrc} << false << QString();
    QTest::newRow("crc bit flipped, 9 windows") << QList<QByteArray>{badCrc9} << false << QString();
    QTest::newRow("header 55 12") << QList<QByteArray>{header} << false << QString();
    QTest::newRow("3 windows") << QList<QByteArray>{FakeDevice::readBackFrame(grid(3), 0)} << false << QString();
    QTest::newRow("5 windows") << QList<QByteArray>{FakeDevice::readBackFrame(grid(5), 0)} << false << QString();
    QTest::newRow("one byte too many") << QList<QByteArray>{trailing} << false << QString();
    QTest::newRow("split in two") << QList<QByteArray>{four.left(21), four.mid(21)} << false << QString();
    QTest::newRow("from another address") << QList<QByteArray>{four} << true << QString();
}

// Once the device has been asked, the given datagrams reach the host's
// command socket; only a whole, valid reply from the device itself counts,
// anything else leaves the read-back to its time-out.
void tst_ReadbackVersion::readBackReplyChecks()
{
    QFETCH(QList<QByteArray>, datagrams);
    QFETCH(bool, fromOther);
    QFETCH(QString, expected);

    device->setMode(FakeDevice::Silent);
    Outcomes out(control.get());
    const qint64 start = FakeDevice::clockMs();
    control->readBack(DeviceIp, 1);
    QTRY_VERIFY_WITH_TIMEOUT(framesOf(*device, 0xA6).size() == 1, 1500);
    FakeDevice *from = fromOther ? other.get() : device.get();
    for (const QByteArray &d : datagrams)
        from->sendFrom(CommandPort, QHostAddress(HostIp), CommandPort, d);

    QVERIFY(out.waitFor(1, 2500));
    QTest::qWait(expected.isEmpty() ? 100 : 300);
    QCOMPARE(out.total(), 1);
    if (expected.isEmpty()) {
        QCOMPARE(out.readFail.count(), 1);
        QVERIFY_AROUND(out.times.at(0) - start, 1800);
        QCOMPARE(framesOf(*device, 0xA6).size(), 3);
    } else {
        QCOMPARE(out.readOk.count(), 1);
        QCOMPARE(out.readOk.at(0).at(0).toString(), expected);
        QCOMPARE(framesOf(*device, 0xA6).size(), 1);
    }
}

void tst_ReadbackVersion::versionReply_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("modeArg");
    QTest::addColumn<QList<QByteArray>>("reply");
    QTest::addColumn<bool>("strays");
    QTest::addColumn<QString>("expected");

    const int ack = int(FakeDevice::Acknowledge);
    QTest::newRow("one datagram") << ack << 0 << QList<QByteArray>{"V1.0"} << false << "V1.0";
    QTest::newRow("two datagrams") << ack << 0 << QList<QByteArray>{"V1.", "0"} << false << "V1.0";
    QTest::newRow("text ends at NUL") << ack << 0 << QList<QByteArray>{QByteArray("V2.3\0junk", 9)} << false
                                      << "V2.3";
    QTest::newRow("NUL first") << ack << 0 << QList<QByteArray>{QByteArray("\0V9", 3)} << false << QString();
    QTest::newRow("others' datagrams") << ack << 0 << QList<QByteArray>{"V1.0"} << true << "V1.0";
    QTest::newRow("only others' datagrams") << ack << 0 << QList<QByteArray>{} << true << QString();
    QTest::newRow("reply after the decision") << int(FakeDevice::Late) << 500 << QList<QByteArray>{"V1.0"}
                                              << false << QString();

    // Late answers of earlier requests sharing a datagram with others or with
    // the text, or split over datagrams, are no version text either.
    const QByteArray accepted = FakeDevice::ackFor(5, true);
    const QByteArray rejected = FakeDevice::ackFor(6, false);
    const QByteArray four = FakeDevice::readBackFrame(quadrants(), 0);
    QTest::newRow("two acknowledgements in one datagram")
        << ack << 0 << QList<QByteArray>{accepted + rejected} << false << QString();
    QTest::newRow("acknowledgement in two datagrams")
        << ack << 0 << QList<QByteArray>{accepted.left(2), accepted.mid(2)} << false << QString();
    QTest::newRow("read-back reply in two datagrams, then text")
        << ack << 0 << QList<QByteArray>{four.left(21), four.mid(21), "V1.0"} << false << "V1.0";
    QTest::newRow("acknowledgement and text in one datagram")
        << ack << 0 << QList<QByteArray>{rejected + "V1.0"} << false << "V1.0";
    QTest::newRow("text and read-back reply in one datagram")
        << ack << 0 << QList<QByteArray>{"V1.0" + four} << false << "V1.0";
}

// The version is asked for once at 200 ms and decided at 600 ms from the text
// that the device itself sent; acknowledgements, read-back replies and other
// senders' datagrams are no part of it.
void tst_ReadbackVersion::versionReply()
{
    QFETCH(int, mode);
    QFETCH(int, modeArg);
    QFETCH(QList<QByteArray>, reply);
    QFETCH(bool, strays);
    QFETCH(QString, expected);

    device->setMode(FakeDevice::Mode(mode), modeArg);
    device->setVersionReply(reply);
    Outcomes out(control.get());
    const qint64 start = FakeDevice::clockMs();
    control->readVersion(DeviceIp);
    if (strays) {
        QTRY_VERIFY_WITH_TIMEOUT(framesOf(*device, 0xFF).size() == 1, 1000);
        const QHostAddress host(HostIp);
        device->sendFrom(CommandPort, host, CommandPort, FakeDevice::ackFor(5, true));
        device->sendFrom(CommandPort, host, CommandPort, FakeDevice::ackFor(6, false));
        device->sendFrom(CommandPort, host, CommandPort, FakeDevice::readBackFrame(quadrants(), 0));
        other->sendFrom(CommandPort, host, CommandPort, QByteArray("other 9.9"));
    }
    QVERIFY(out.waitFor(1, 1600));
    QVERIFY_AROUND(out.times.at(0) - start, 600);
    QTest::qWait(modeArg + 100);
    QCOMPARE(out.total(), 1);
    if (expected.isEmpty()) {
        QCOMPARE(out.versionFail.count(), 1);
    } else {
        QCOMPARE(out.versionOk.count(), 1);
        QCOMPARE(out.versionOk.at(0).at(0).toString(), expected);
    }
    const QList<FakeDevice::Frame> asks = framesOf(*device, 0xFF);
    QCOMPARE(asks.size(), 1);
    QVERIFY_AROUND(asks.at(0).atMs - start, 200);
    QCOMPARE(asks.at(0).hex(), commandFrame(versionCommand(), 1));
}

void tst_ReadbackVersion::lateAnswerOfEndedRequest_data()
{
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<int>("pauseMs");
    QTest::newRow("Set's acknowledgement") << false << 0 << 0;
    QTest::newRow("Read's reply") << true << 0 << 0;
    // The halves 250 ms apart and "Read Version" 0.5 s after the failure:
    // the first half of a late answer comes before the version task starts,
    // so the task sees only its rest, with the next answer's first half.
    QTest::newRow("Set's acknowledgement, halves 250 ms apart, asked 0.5 s after") << false << 250 << 500;
    QTest::newRow("Read's reply, halves 250 ms apart, asked 0.5 s after") << true << 250 << 500;
}

// A device answers 1600 ms late, each answer in two datagrams: a Set (or a
// Read) fails, and "Read Version" pressed then collects the halves of the
// late answers, while its own text comes after the decision. Neither what
// is left of an answer nor a whole one is a version.
void tst_ReadbackVersion::lateAnswerOfEndedRequest()
{
    QFETCH(bool, read);
    QFETCH(int, gapMs);
    QFETCH(int, pauseMs);
    device->setMode(FakeDevice::Split, 1600);
    device->setSplitGap(gapMs);
    Outcomes out(control.get());
    QSignalSpy misses(control.get(), &UdpControl::missDevice);
    QList<qint64> arrivals;
    connect(control->cmdWorker, &UdpWorker::getMsg, this, [&arrivals]() { arrivals << FakeDevice::clockMs(); });

    if (read) {
        control->readBack(DeviceIp, 1);
        QVERIFY(out.waitFor(1, 2500));
        QCOMPARE(out.readFail.count(), 1);
    } else {
        control->anyFourSplit(0, DeviceIp, 1, 608, 328,
                              QStringLiteral("4,4,300,160,304,4,300,160,4,164,300,160,304,164,300,160,0,608,328"), 0);
        QVERIFY(misses.wait(2500));
    }
    QTest::qWait(pauseMs);
    const qint64 asked = FakeDevice::clockMs();
    control->readVersion(DeviceIp);
    QVERIFY(out.waitFor(out.total() + 1, 1600));
    QVERIFY2(out.versionOk.isEmpty(),
             qPrintable(QStringLiteral("taken as the version: \"%1\"")
                            .arg(out.versionOk.value(0).value(0).toString().toUtf8().toPercentEncoding(" ").constData())));
    QCOMPARE(out.versionFail.count(), 1);
    QVERIFY_AROUND(out.times.last() - asked, 600);

    // Halves of late answers came after the request left, before the decision.
    const QList<FakeDevice::Frame> asks = framesOf(*device, 0xFF);
    QCOMPARE(asks.size(), 1);
    int meanwhile = 0;
    for (qint64 at : arrivals)
        meanwhile += at > asks.at(0).atMs && at < out.times.last() ? 1 : 0;
    QVERIFY2(meanwhile >= 2, qPrintable(QString::number(meanwhile)));
    // The version text itself, 1600 ms late, changes nothing.
    QTest::qWait(int(qMax<qint64>(0, asks.at(0).atMs + 1800 - FakeDevice::clockMs())));
    QCOMPARE(out.versionOk.count() + out.versionFail.count(), 1);
}

void tst_ReadbackVersion::secondRequestWhileRunning_data()
{
    QTest::addColumn<bool>("version");
    QTest::newRow("read-back") << false;
    QTest::newRow("version") << true;
}

// A second request ends the running one with one failure at once and is not
// itself started: nothing more goes out, and the ended task's own time-out
// never reaches the interface. The next request runs normally and takes the
// next sequence number, which read-back and version share.
void tst_ReadbackVersion::secondRequestWhileRunning()
{
    QFETCH(bool, version);
    const quint8 code = version ? 0xFF : 0xA6;
    auto request = [&]() {
        if (version)
            control->readVersion(DeviceIp);
        else
            control->readBack(DeviceIp, 1);
    };

    device->setMode(FakeDevice::Silent);
    Outcomes out(control.get());
    request();
    QTRY_VERIFY_WITH_TIMEOUT(framesOf(*device, code).size() == 1, 1500);
    request();
    QCOMPARE(out.total(), 1);
    QCOMPARE(version ? out.versionFail.count() : out.readFail.count(), 1);
    QTest::qWait(version ? 700 : 1700);
    QCOMPARE(out.total(), 1);
    QCOMPARE(framesOf(*device, code).size(), 1);

    device->setMode(FakeDevice::Acknowledge);
    request();
    QVERIFY(out.waitFor(2, 2500));
    QCOMPARE(version ? out.versionOk.count() : out.readOk.count(), 1);
    QCOMPARE(framesOf(*device, code).last().hex(),
             commandFrame(version ? versionCommand() : readBackCommand(1), 2));

    // The other kind goes on counting from there.
    if (version)
        control->readBack(DeviceIp, 1);
    else
        control->readVersion(DeviceIp);
    QVERIFY(out.waitFor(3, 2500));
    QCOMPARE(framesOf(*device, version ? 0xA6 : 0xFF).last().hex(),
             commandFrame(version ? readBackCommand(1) : versionCommand(), 3));
    QTest::qWait(200);
    QCOMPARE(out.total(), 3);
    QCOMPARE(out.errors.count(), 0);
}

// The running read-back has its reply and its result is already queued when
// a second request ends it and a third starts anew: the queued result is
// dropped, and the new read-back ends by its own reply, not by the old one.
void tst_ReadbackVersion::cancelledResultDoesNotEndNextReadBack()
{
    Outcomes out(control.get());
    qint64 restartedAt = -1;
    control->readBack(DeviceIp, 1);
    // Connected after the task's own connection, so the reply is already on
    // its way to the task when this runs.
    QMetaObject::Connection hook = connect(control->cmdWorker, &UdpWorker::getMsg, this, [&]() {
        QObject::disconnect(hook);
        QVERIFY(control->readbackThread->wait(2000));
        control->readBack(DeviceIp, 1);
        restartedAt = FakeDevice::clockMs();
        control->readBack(DeviceIp, 2);
    });
    QVERIFY(out.waitFor(1, 2500));
    QVERIFY(restartedAt >= 0);
    QCOMPARE(out.readFail.count(), 1);
    QVERIFY(out.waitFor(2, 2500));
    QCOMPARE(out.readOk.count(), 1);
    QVERIFY_AROUND(out.times.at(1) - restartedAt, 600);
    QTest::qWait(300);
    QCOMPARE(out.total(), 2);
    QCOMPARE(framesOf(*device, 0xA6).last().hex(), commandFrame(readBackCommand(2), 2));
}

void tst_ReadbackVersion::lateDeviceEachSceneItsOwn_data()
{
    QTest::addColumn<int>("lateMs");
    QTest::addColumn<int>("ignoredLines");
    // 700 ms late: the answers to a scene's second and third copies come
    // after the next scene's read-back has begun, before its own request.
    QTest::newRow("at once") << 0 << 0;
    QTest::newRow("300 ms late") << 300 << 0;
    QTest::newRow("700 ms late") << 700 << 6;
}

// The interface's batch read: scenes 1 to 4, 1500 ms apart, from a device
// that answers every request late with the layout of the scene it was asked
// for. Each scene gets its own layout; answers that came before a read-back's
// own first request are ignored, one log line each.
void tst_ReadbackVersion::lateDeviceEachSceneItsOwn()
{
    QFETCH(int, lateMs);
    QFETCH(int, ignoredLines);

    storeFullScreenScenes();
    device->setMode(lateMs > 0 ? FakeDevice::Late : FakeDevice::Acknowledge, lateMs);

    LogCapture log;
    Outcomes out(control.get());
    for (int s = 1; s <= 4; ++s) {
        QTimer::singleShot((s - 1) * 1500, Qt::PreciseTimer, control.get(),
                           [this, s]() { control->readBack(DeviceIp, s); });
    }
    QVERIFY(out.waitFor(4, 4 * 1500 + 1500));
    // The last copies' late answers come and go unheeded.
    QTest::qWait(lateMs + 700);
    QCOMPARE(out.readFail.count(), 0);
    QCOMPARE(out.readOk.count(), 4);
    QStringList got, expected;
    for (int s = 1; s <= 4; ++s) {
        got << out.readOk.at(s - 1).at(0).toString();
        expected << predictedLayoutInfo(4, 674, 404, fullScreenScene(s), 0);
    }
    QCOMPARE(got, expected);
    QVERIFY(expected.at(1).startsWith(QStringLiteral("0,0,14,14,0,0,1278,718,")));
    QCOMPARE(log.count(QStringLiteral("read back before its request, ignored")), ignoredLines);
    QCOMPARE(out.errors.count(), 0);
}

// The window's thread is held from the moment the first request was asked
// for until after a valid frame from the device has reached the socket: the
// request leaves after that frame, which therefore answers something else.
// The reply that comes after the request is the one taken.
void tst_ReadbackVersion::frameWaitingBeforeTheSendIsIgnored()
{
    device->setMode(FakeDevice::Silent);
    QUdpSocket stale;
    QVERIFY(stale.bind(QHostAddress(DeviceIp), 0));
    const QByteArray staleFrame = FakeDevice::readBackFrame(grid(4), 0);
    const QByteArray ownFrame = FakeDevice::readBackFrame(quadrants(), 0);

    LogCapture log;
    Outcomes out(control.get());
    control->readBack(DeviceIp, 1);
    std::atomic<bool> asked{false};
    connect(control->readbackTask, &Readback::timeToSend, control->readbackTask,
            [&asked]() { asked = true; }, Qt::DirectConnection);
    int ticks = 0;
    bool held = false;
    // Runs on the window's thread right after the tick that asks for the
    // first request, before the socket can send it.
    connect(&control->readbackTask->sendTimer, &QTimer::timeout, this, [&]() {
        if (++ticks != 2)
            return;
        QElapsedTimer t;
        t.start();
        while (!asked && t.elapsed() < 1000)
            QThread::yieldCurrentThread();
        held = asked;
        stale.writeDatagram(staleFrame, QHostAddress(HostIp), CommandPort);
        // Past the time the frame takes to reach the host's socket.
        while (t.elapsed() < 50)
            QThread::yieldCurrentThread();
    });
    QTRY_VERIFY_WITH_TIMEOUT(framesOf(*device, 0xA6).size() == 1, 1500);
    QVERIFY(held);
    device->sendFrom(CommandPort, QHostAddress(HostIp), CommandPort, ownFrame);
    QVERIFY(out.waitFor(1, 2500));
    QCOMPARE(out.readOk.count(), 1);
    QCOMPARE(out.readOk.at(0).at(0).toString(),
             QStringLiteral("0,0,638,358,640,0,638,358,0,360,638,358,640,360,638,358,0"));
    QCOMPARE(log.count(QStringLiteral("read back before its request, ignored")), 1);
}

void tst_ReadbackVersion::storeFullScreenScenes()
{
    QSignalSpy acks(control.get(), &UdpControl::getAck);
    for (int s = 1; s <= 4; ++s)
        control->anyFourSplit(s - 1, DeviceIp, s, 674, 404, fullScreenScene(s), 0);
    for (int i = 0; i < 20 && acks.count() < 4; ++i)
        acks.wait(200);
    QCOMPARE(acks.count(), 4);
}

QStringList tst_ReadbackVersion::ownLayouts() const
{
    QStringList own;
    for (int s = 1; s <= 4; ++s)
        own << predictedLayoutInfo(4, 674, 404, fullScreenScene(s), 0);
    return own;
}

// "scene 1: window 1, scene 2: window 1, scene 3: -": the window each
// scene's layout holds full screen.
QString tst_ReadbackVersion::describe(const QStringList &got, const QStringList &own)
{
    QStringList parts;
    for (int s = 0; s < got.size(); ++s) {
        const int k = own.indexOf(got.at(s));
        parts << QStringLiteral("scene %1: %2").arg(s + 1).arg(got.at(s).isEmpty() ? QStringLiteral("-")
                                                           : k < 0 ? QStringLiteral("other")
                                                                   : QStringLiteral("window %1").arg(k + 1));
    }
    return parts.join(QStringLiteral(", "));
}

void tst_ReadbackVersion::slowDeviceNoSceneTakesAnother_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("perRequest");
    QTest::addColumn<bool>("readsAll");
    const int queue = int(FakeDevice::Queue);
    QTest::newRow("450 ms a request") << queue << 450 << true;
    QTest::newRow("550 ms a request") << queue << 550 << true;
    // Scene 1's later copies are still being answered after scene 2's
    // request has left.
    QTest::newRow("700 ms a request") << queue << 700 << false;
    // Not one at a time: every copy answered 850 ms after it came.
    QTest::newRow("every request 850 ms late") << int(FakeDevice::Late) << 850 << true;
    QTest::newRow("only a request's second copy answered") << int(FakeDevice::AcknowledgeNth) << 2 << true;
}

// A device that works through its requests one at a time, or answers late,
// scene s holding window s full screen, read as the window reads it: a
// scene takes only its own layout, or the Read fails.
void tst_ReadbackVersion::slowDeviceNoSceneTakesAnother()
{
    QFETCH(int, mode);
    QFETCH(int, perRequest);
    QFETCH(bool, readsAll);

    storeFullScreenScenes();
    device->setMode(FakeDevice::Mode(mode), perRequest);
    BatchRead read(control.get());
    QSignalSpy finished(&read, &BatchRead::finished);
    read.start();
    QVERIFY(finished.wait(8000));
    const QStringList own = ownLayouts();
    qDebug().noquote() << QTest::currentDataTag() << (read.succeeded ? "read" : "failed") << "after"
                       << read.endedAt - read.startedAt << "ms;" << describe(read.got, own);
    for (int s = 0; s < 4; ++s) {
        QVERIFY2(read.got.at(s).isEmpty() || read.got.at(s) == own.at(s),
                 qPrintable(describe(read.got, own)));
    }
    if (readsAll)
        QVERIFY2(read.succeeded, qPrintable(describe(read.got, own)));
}

void tst_ReadbackVersion::lateRequestThenReadAgain_data()
{
    QTest::addColumn<int>("againAfter");
    // At once: scene 2's last late answer comes after the new scene 1's
    // request has left. Later: before it.
    QTest::newRow("at once") << 0;
    QTest::newRow("after 300 ms") << 300;
}

// A device answers each request 250 ms late, and scene 2's request (every
// copy of it) 1150 ms late: the Read fails at scene 2. Read again after the
// failure takes none of those late answers for its scene 1, and reads all
// four scenes.
void tst_ReadbackVersion::lateRequestThenReadAgain()
{
    QFETCH(int, againAfter);

    storeFullScreenScenes();
    device->setMode(FakeDevice::Late, 250);
    device->setLateReadBack(2, 1150);
    QList<qint64> replies;
    connect(control->cmdWorker, &UdpWorker::getMsg, this, [&replies](QByteArray d) {
        if (d.size() == 42)
            replies << FakeDevice::clockMs();
    });
    BatchRead first(control.get()), again(control.get());
    QSignalSpy firstDone(&first, &BatchRead::finished);
    QSignalSpy againDone(&again, &BatchRead::finished);
    connect(&first, &BatchRead::finished, this, [&]() {
        QTimer::singleShot(againAfter, Qt::PreciseTimer, &again, [&again]() { again.start(); });
    });
    first.start();
    QVERIFY(firstDone.wait(8000));
    QVERIFY(againDone.wait(8000));
    const QStringList own = ownLayouts();
    qDebug().noquote() << "first Read:" << (first.succeeded ? "read" : "failed") << "after"
                       << first.endedAt - first.startedAt << "ms;" << describe(first.got, own);
    qDebug().noquote() << "again after" << againAfter << "ms:" << (again.succeeded ? "read" : "failed")
                       << "after" << again.endedAt - again.startedAt << "ms;" << describe(again.got, own);
    // When the replies came, from the second Read's scene 1 request on.
    const QList<FakeDevice::Frame> asks = framesOf(*device, 0xA6);
    qint64 askedAgain = -1;
    for (const FakeDevice::Frame &f : asks) {
        if (f.atMs >= again.startedAt) {
            askedAgain = f.atMs;
            break;
        }
    }
    QStringList meanwhile;
    for (qint64 at : replies)
        meanwhile << QString::number(at - askedAgain);
    qDebug().noquote() << "replies from the second Read's first request:" << meanwhile.join(QStringLiteral(" "));

    QVERIFY(!first.succeeded);
    QCOMPARE(first.got.at(0), own.at(0));
    for (int s = 0; s < 4; ++s)
        QVERIFY2(first.got.at(s).isEmpty() || first.got.at(s) == own.at(s), qPrintable(describe(first.got, own)));
    QVERIFY2(again.succeeded, qPrintable(describe(again.got, own)));
    QCOMPARE(again.got, own);
}

void tst_ReadbackVersion::unusableAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("fails");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("not an address") << QStringLiteral("device-1") << true;
}

// An empty address is ignored; one the socket could not send to fails at
// once. Neither sends anything, uses up a sequence number or harms the socket.
void tst_ReadbackVersion::unusableAddress()
{
    QFETCH(QString, address);
    QFETCH(bool, fails);

    Outcomes out(control.get());
    control->readBack(address, 1);
    control->readVersion(address);
    QTest::qWait(300);
    QCOMPARE(out.readFail.count(), fails ? 1 : 0);
    QCOMPARE(out.versionFail.count(), fails ? 1 : 0);
    QCOMPARE(out.total(), fails ? 2 : 0);

    control->readBack(DeviceIp, 3);
    QVERIFY(out.waitFor(out.total() + 1, 2500));
    QCOMPARE(out.readOk.count(), 1);
    QCOMPARE(framesOf(*device, 0xA6).size(), 1);
    QCOMPARE(framesOf(*device, 0xA6).at(0).hex(), commandFrame(readBackCommand(3), 1));
    QCOMPARE(out.errors.count(), 0);
}

QTEST_GUILESS_MAIN(tst_ReadbackVersion)
#include "tst_readbackversion.moc"

#include "fakedevice.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtTest>

// The fake device is the peer timing tests measure against: a frame's time
// must be when it reached the device, even when the device's thread is busy.
class TestFakeDevice : public QObject
{
    Q_OBJECT
private slots:
    void arrivalTimeWhileThreadBusy_data();
    void arrivalTimeWhileThreadBusy();
    void answerTimes_data();
    void answerTimes();
};

void TestFakeDevice::arrivalTimeWhileThreadBusy_data()
{
    QTest::addColumn<int>("port");
    QTest::newRow("command port") << int(FakeDevice::CommandPort);
    QTest::newRow("configuration port") << int(FakeDevice::ConfigPort);
}

void TestFakeDevice::arrivalTimeWhileThreadBusy()
{
    QFETCH(int, port);
    FakeDevice device(QStringLiteral("127.0.0.1"));
    QVERIFY(device.start());
    QUdpSocket host;
    QVERIFY(host.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    QSignalSpy got(&device, &FakeDevice::frameReceived);

    const QByteArray frame = FakeDevice::searchRequest();
    const qint64 sentAt = FakeDevice::clockMs();
    QCOMPARE(host.writeDatagram(frame, QHostAddress(QStringLiteral("127.0.0.1")), quint16(port)),
             qint64(frame.size()));
    // The device's thread is held up, as a loaded window thread would be.
    QElapsedTimer busy;
    busy.start();
    while (busy.elapsed() < 300) {
    }
    QVERIFY(got.wait(2000));

    const QList<FakeDevice::Frame> frames = device.frames(quint16(port));
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames.at(0).bytes, frame);
    const qint64 late = frames.at(0).atMs - sentAt;
    QVERIFY2(late >= -1 && late < 100, qPrintable(QStringLiteral("stamped %1 ms after sending").arg(late)));
}

namespace {
// A command frame: 55, the command text, the sequence number, the CRC.
QByteArray frame(const QByteArray &command, int seq)
{
    const QByteArray body = command + char(seq);
    const quint16 crc = FakeDevice::crc16(body);
    return char(0x55) + body + char(crc >> 8) + char(crc & 0xFF);
}
}

void TestFakeDevice::answerTimes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("modeArg");
    QTest::addColumn<int>("lateScene");
    QTest::addColumn<QList<int>>("expected");

    // Frames go out at 0, 100, 200 and 900 ms: a read-back of scene 2 twice
    // (copies of one request), a read-back of scene 3, scene 2 asked anew.
    const int late = int(FakeDevice::Late);
    const int queue = int(FakeDevice::Queue);
    QTest::newRow("late") << late << 300 << 0 << QList<int>{300, 400, 500, 1200};
    QTest::newRow("queue") << queue << 300 << 0 << QList<int>{300, 600, 900, 1200};
    QTest::newRow("late, scene 2's request later") << late << 300 << 2 << QList<int>{700, 800, 500, 1200};
    QTest::newRow("queue, scene 2's request slower") << queue << 300 << 2 << QList<int>{700, 1400, 1700, 2000};
}

// When each frame is answered, from the moment it was sent.
void TestFakeDevice::answerTimes()
{
    QFETCH(int, mode);
    QFETCH(int, modeArg);
    QFETCH(int, lateScene);
    QFETCH(QList<int>, expected);

    FakeDevice device(QStringLiteral("127.0.0.1"));
    QVERIFY(device.start());
    device.setMode(FakeDevice::Mode(mode), modeArg);
    if (lateScene > 0)
        device.setLateReadBack(lateScene, 700);
    QUdpSocket host;
    QVERIFY(host.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    const QHostAddress to(QStringLiteral("127.0.0.1"));
    const QList<QByteArray> frames{frame("\xa6\x02", 1), frame("\xa6\x02", 1), frame("\xa6\x03", 2),
                                   frame("\xa6\x02", 3)};
    const QList<int> sendAt{0, 100, 200, 900};
    QList<qint64> answers;
    connect(&host, &QUdpSocket::readyRead, this, [&]() {
        while (host.hasPendingDatagrams()) {
            host.receiveDatagram();
            answers << FakeDevice::clockMs();
        }
    });
    const qint64 start = FakeDevice::clockMs();
    for (int i = 0; i < frames.size(); ++i) {
        while (FakeDevice::clockMs() - start < sendAt.at(i))
            QTest::qWait(1);
        host.writeDatagram(frames.at(i), to, FakeDevice::CommandPort);
    }
    QTRY_VERIFY_WITH_TIMEOUT(answers.size() == frames.size(), 5000);
    // The answers are told apart by their times only.
    QList<int> want(expected);
    std::sort(want.begin(), want.end());
    for (int i = 0; i < answers.size(); ++i) {
        const qint64 at = answers.at(i) - start;
        QVERIFY2(at >= want.at(i) - 5 && at < want.at(i) + 80,
                 qPrintable(QStringLiteral("answer %1 at %2 ms, expected %3 ms").arg(i).arg(at).arg(want.at(i))));
    }
}

QTEST_GUILESS_MAIN(TestFakeDevice)
#include "tst_fakedevice.moc"

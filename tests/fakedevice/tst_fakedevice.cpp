#include "fakedevice.h"

#include <QElapsedTimer>
#include <QSignalSpy>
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

QTEST_GUILESS_MAIN(TestFakeDevice)
#include "tst_fakedevice.moc"

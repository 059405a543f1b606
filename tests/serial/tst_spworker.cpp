/*
 * Drives SpWorker against a fake serial device and checks five things: what it writes, what it
 * delivers through readyReadData, which port names it refuses or retries, how it bounds its
 * receive buffer, and how it reacts when the device goes away. init() starts a fresh device and
 * points port-name resolution at that device's folder. cleanup() deletes the device and restores
 * "/dev". Each test builds its own LogCapture and SpWorker, so it can check the worker's log lines
 * and emitted signals in isolation.
 */
#include "fakeserialdevice.h"
#include "logcapture.h"
#include "portname.h"
#include "processcpu.h"
#include "spworker.h"

#include <QtTest>

class TestSpWorker : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void openWritesFramesAsBytes();
    void refusedNameTouchesNothing_data();
    void refusedNameTouchesNothing();
    void missingPortTriedThreeHundredTimes();
    void deliveries_data();
    void deliveries();
    void bytesKeptUntilNextSend();
    void receiveBufferIsBounded();
    void closedPortWritesNothing();
    void goneDeviceClosesThePort();

private:
    // Created in init() and deleted in cleanup(), so every test opens a device of its own.
    FakeSerialDevice *dev = nullptr;
};

void TestSpWorker::init()
{
    dev = new FakeSerialDevice;
    QVERIFY(dev->start());
    // Set after start() so that open() resolves a bare name such as hostName() inside this folder;
    // the full path folder()/hostName() built in refusedNameTouchesNothing names the same port.
    setPortDeviceFolder(dev->folder());
}

void TestSpWorker::cleanup()
{
    delete dev;
    dev = nullptr;
    // Restores the default folder so that later tests, and anything else in the process, resolve
    // names under /dev again.
    setPortDeviceFolder("/dev");
}

void TestSpWorker::openWritesFramesAsBytes()
{
    LogCapture log;
    SpWorker worker;
    QVERIFY(worker.open(dev->hostName()));
    QVERIFY(log.contains("success to open serial port " + dev->hostName()));

    // send() takes the frame as hex text, and the device must see exactly the decoded bytes.
    worker.send("55ab01ccaa");
    QVERIFY(dev->waitForReceived(5));
    QCOMPARE(dev->received(), QByteArray::fromHex("55ab01ccaa"));
    worker.send("55a70301b1e2");
    // received() accumulates: after the second frame it holds 5 + 6 = 11 bytes, hence mid(5) to
    // compare the second frame alone.
    QVERIFY(dev->waitForReceived(11));
    QCOMPARE(dev->received().mid(5), QByteArray::fromHex("55a70301b1e2"));
}

void TestSpWorker::refusedNameTouchesNothing_data()
{
    QTest::addColumn<QString>("com");
    QTest::newRow("no number") << "PORT";
    QTest::newRow("windows name") << "COM3";
    // The device's folder is known only once init() has run, so the test body builds the path for
    // this row.
    QTest::newRow("full path of the pty") << QString(); // filled in below
    QTest::newRow("parent folder") << "../ttyS0";
}

void TestSpWorker::refusedNameTouchesNothing()
{
    QFETCH(QString, com);
    if (com.isEmpty())
        com = dev->folder() + "/" + dev->hostName();
    LogCapture log;
    SpWorker worker;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!worker.open(com));
    // Refused before any attempt: no attempt logged, no time spent on them
    // (300 failing attempts on a missing port take some 370 ms on the build
    // machine).
    QVERIFY(log.lines().isEmpty());
    // 200 ms sits well under the time the retries take, so any retry loop on a refused name fails
    // this check.
    QVERIFY2(clock.elapsed() < 200, qPrintable(QString::number(clock.elapsed())));
}

void TestSpWorker::missingPortTriedThreeHundredTimes()
{
    LogCapture log;
    SpWorker worker;
    const QString name = "ttyQmissing7";
    QVERIFY(!worker.open(name));
    // Exactly 300 attempts, each logged once, with the counter in the line's prefix running from 0
    // to 299.
    QCOMPARE(log.lines().size(), 300);
    QCOMPARE(log.lines().first(), "0 fail to open serial port " + name);
    QCOMPARE(log.lines().last(), "299 fail to open serial port " + name);
}

void TestSpWorker::deliveries_data()
{
    // Pieces written by the device one after another, each after the worker
    // has read the one before; for each the size of the delivery it causes
    // (0: none).
    QTest::addColumn<QList<int>>("pieces");
    QTest::addColumn<QList<int>>("delivered");
    QTest::newRow("acknowledgement in one read") << QList<int>{5} << QList<int>{5};
    // A four-byte read is never passed on, even with nothing after it.
    QTest::newRow("four bytes never delivered") << QList<int>{4} << QList<int>{0};
    // Three bytes alone are held back; once two more arrive, the whole five-byte run is delivered,
    // not just the new two.
    QTest::newRow("three then two") << QList<int>{3, 2} << QList<int>{0, 5};
    // Each delivery carries everything received so far: first 20 bytes, then 20 + 22 = 42.
    QTest::newRow("read-back in two reads") << QList<int>{20, 22} << QList<int>{20, 42};
    // Cumulative for the same reason: 30, then 60, then 87.
    QTest::newRow("nine-window read-back in three") << QList<int>{30, 30, 27} << QList<int>{30, 60, 87};
}

void TestSpWorker::deliveries()
{
    QFETCH(QList<int>, pieces);
    QFETCH(QList<int>, delivered);
    LogCapture log;
    SpWorker worker;
    QVERIFY(worker.open(dev->hostName()));
    QSignalSpy spy(&worker, &SpWorker::readyReadData);

    QByteArray all;
    for (int i = 0; i < pieces.size(); ++i) {
        QByteArray piece;
        for (int b = 0; b < pieces[i]; ++b)
            piece.append(char(all.size() + b + 1));
        all.append(piece);
        const int before = spy.count();
        dev->write(piece);
        if (delivered[i] == 0) {
            // Read apart from the next piece, and not passed on.
            QTRY_VERIFY_WITH_TIMEOUT(log.contains("saveByte " + QString::fromLatin1(all.toHex())), 5000);
            // 150 ms without a signal is the evidence that this piece caused no delivery.
            QVERIFY(!spy.wait(150));
        } else {
            QVERIFY(spy.wait(1000));
            QCOMPARE(spy.count(), before + 1);
            // The delivered array is the whole accumulation, not only the last piece.
            QCOMPARE(spy.last().at(0).toByteArray(), all);
        }
    }
    QVERIFY(!spy.wait(100));
    // One signal per nonzero entry; for example, {0, 5} gives 1.
    QCOMPARE(spy.count(), delivered.size() - delivered.count(0));
}

void TestSpWorker::bytesKeptUntilNextSend()
{
    LogCapture log;
    SpWorker worker;
    QVERIFY(worker.open(dev->hostName()));
    QSignalSpy spy(&worker, &SpWorker::readyReadData);

    // Received bytes stay in the buffer across deliveries: the second delivery holds these five
    // bytes plus the three that follow.
    dev->write(QByteArray::fromHex("5510023e3e"));
    QVERIFY(spy.wait(1000));
    dev->write(QByteArray::fromHex("aabbcc"));
    QVERIFY(spy.wait(1000));
    QCOMPARE(spy.last().at(0).toByteArray(), QByteArray::fromHex("5510023e3eaabbcc"));
    QVERIFY(log.contains("sp hex read: 5510023e3eaabbcc"));

    // Sending a command empties the kept bytes, so the reply after it is delivered on its own.
    worker.send("55ff020ed1");
    QVERIFY(dev->waitForReceived(5));
    dev->write(QByteArray::fromHex("5510033e3e"));
    QVERIFY(spy.wait(1000));
    QCOMPARE(spy.last().at(0).toByteArray(), QByteArray::fromHex("5510033e3e"));
}

void TestSpWorker::receiveBufferIsBounded()
{
    LogCapture log;
    SpWorker worker;
    QVERIFY(worker.open(dev->hostName()));
    QSignalSpy spy(&worker, &SpWorker::readyReadData);

    // 2000 bytes more than the limit, so some bytes must be dropped.
    dev->write(QByteArray(SpWorker::RecvBufferLimit + 2000, 'x'));
    // Deliveries grow until the buffer is full, however the bytes are split.
    QVERIFY(QTest::qWaitFor([&] {
        return !spy.isEmpty() && spy.last().at(0).toByteArray().size() >= SpWorker::RecvBufferLimit;
    }, 5000));
    // Caps the number of deliveries, however the device's bytes are split across reads.
    QVERIFY(spy.count() < 20); // bounded
    // The last delivery is exactly the limit; the surplus bytes are never delivered.
    QCOMPARE(spy.last().at(0).toByteArray().size(), SpWorker::RecvBufferLimit);

    // A full buffer takes nothing more and neither delivers nor logs again.
    const int logged = log.lines().size();
    const int deliveries = spy.count();
    dev->write(QByteArray(100, 'y'));
    QVERIFY(!spy.wait(150));
    QCOMPARE(spy.count(), deliveries);
    QCOMPARE(log.lines().size(), logged);
    for (const QString &line : log.lines())
        QVERIFY(line.size() <= 20 + 2 * SpWorker::RecvBufferLimit);

    // The next command starts afresh.
    worker.send("55a8011d2f");
    QVERIFY(dev->waitForReceived(5));
    dev->write(QByteArray::fromHex("5510023e3e"));
    QVERIFY(spy.wait(1000));
    QCOMPARE(spy.last().at(0).toByteArray(), QByteArray::fromHex("5510023e3e"));
}

void TestSpWorker::closedPortWritesNothing()
{
    LogCapture log;
    SpWorker worker;
    QVERIFY(worker.open(dev->hostName()));
    worker.close();
    worker.send("55ab01ccaa");
    // Waits 100 ms for a single byte; none may arrive after close().
    QVERIFY(!dev->waitForReceived(1, 100));
    // Closing twice, or a closed port at destruction, is harmless.
    worker.close();
}

void TestSpWorker::goneDeviceClosesThePort()
{
    LogCapture log;
    SpWorker worker;
    const QString name = dev->hostName();
    QVERIFY(worker.open(name));
    QSignalSpy gone(&worker, &SpWorker::portGone);

    // Ends the device's side of the link; the worker must notice this on its own, without any
    // send.
    dev->endLink();
    QVERIFY(gone.wait(1000));
    QVERIFY(log.contains("serial port gone " + name));

    // Closed, the port no longer wakes the thread: one report, next to no CPU.
    const qint64 cpuBefore = processCpuMs();
    QElapsedTimer wall;
    wall.start();
    QVERIFY(!gone.wait(1000));
    const qint64 used = processCpuMs() - cpuBefore;
    // The integer form of used / elapsed < 5 %: a 1000 ms wait allows at most 49 ms of CPU.
    QVERIFY2(used * 100 < 5 * wall.elapsed(),
             qPrintable(QString("%1 ms of CPU in %2 ms").arg(used).arg(wall.elapsed())));
    // portGone is emitted once, even though the wait above lasted a full second.
    QCOMPARE(gone.count(), 1);
    worker.send("55ab01ccaa"); // writes nowhere, harmlessly
    worker.close();
}

QTEST_GUILESS_MAIN(TestSpWorker)
#include "tst_spworker.moc"

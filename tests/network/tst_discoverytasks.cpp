#include <QElapsedTimer>
#include <QMutex>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>
#include <QtTest>

#include "eventwait.h"
#include "hextext.h"
#include "netconfig.h"
#include "search.h"
#include "setdevice.h"
#include "udpworker.h"

// Runs a task as the controller does: init on this thread, then moved to a
// thread of its own. Records what the task emits, with arrival times.
struct Event
{
    QString name;
    qint64 at;
    QString text;
};

template <class Task>
class TaskRun
{
public:
    TaskRun() : task(new Task), thread(new QThread) { clock.start(); }
    ~TaskRun()
    {
        thread->quit();
        thread->wait(5000);
        delete thread;
        delete task;
    }
    void start(const QString &data, const QString &hostIp)
    {
        task->setHostIp(hostIp);
        clock.restart();
        task->init(data);
        task->moveToThread(thread);
        thread->start();
    }
    void feed(const QByteArray &datagram, const QString &sender)
    {
        QMetaObject::invokeMethod(task, "recvMsg", Qt::QueuedConnection,
                                  Q_ARG(QByteArray, datagram), Q_ARG(QString, sender));
    }
    void record(const QString &name, const QString &text = QString())
    {
        events.append({name, clock.elapsed(), text});
    }
    QList<Event> named(const QString &name) const
    {
        QList<Event> out;
        for (const Event &e : events)
            if (e.name == name)
                out << e;
        return out;
    }

    Task *task;
    QThread *thread;
    QElapsedTimer clock;
    QList<Event> events;
};

static QByteArray searchReply(const QByteArray &mac, const QByteArray &ipLastFirst, int size = 35)
{
    QByteArray reply(size, '\x77');
    reply.replace(0, 6, mac);
    if (size >= 17)
        reply.replace(13, 4, ipLastFirst);
    return reply;
}

static const QString hostIp = QStringLiteral("192.168.1.20");
static const QString deviceIp = QStringLiteral("192.168.1.150");

class TstDiscoveryTasks : public QObject
{
    Q_OBJECT

private slots:
    void searchTicksAndBroadcasts();
    void searchAfterAHoldUp_data();
    void searchAfterAHoldUp();
    void searchTimedFromDeparture_data();
    void searchTimedFromDeparture();
    void searchReplies_data();
    void searchReplies();
    void searchIgnoresRepliesAfterItsEnd();

    void configCommandText_data();
    void configCommandText();
    void accessCodeSetting_data();
    void accessCodeSetting();
    void configEnds_data();
    void configEnds();

private:
    void wireSearch(TaskRun<Search> &run);
    void wireConfig(TaskRun<SetDevice> &run);
};

void TstDiscoveryTasks::wireSearch(TaskRun<Search> &run)
{
    connect(run.task, &Search::progressAdd, this, [&run] { run.record("progress"); });
    connect(run.task, &Search::searchFinish, this, [&run] { run.record("finish"); });
    connect(run.task, &Search::foundDevice, this, [&run](QString m) { run.record("found", m); });
    connect(run.task, &Search::timeToSend, this, [&run](QString ip, int port, QString cmd) {
        run.record("send", ip + ":" + QString::number(port) + " " + cmd);
    });
}

void TstDiscoveryTasks::searchTicksAndBroadcasts()
{
    TaskRun<Search> run;
    wireSearch(run);
    QSignalSpy finished(run.task, &Search::searchFinish);
    const QString request = QString("30313233343536373839").repeated(4);
    run.start(request, hostIp);
    QVERIFY(finished.wait(3000));
    settle(100); // nothing may follow the end

    const QList<Event> progress = run.named("progress");
    QCOMPARE(progress.size(), 21);
    const QList<Event> end = run.named("finish");
    QCOMPARE(end.size(), 1);
    QCOMPARE(run.events.last().name, QStringLiteral("finish"));
    // The 40 ms timer is coarse: each tick may come up to 5% of it early.
    QVERIFY2(end[0].at >= 798 && end[0].at < 1100, qPrintable(QString::number(end[0].at)));

    const QList<Event> sends = run.named("send");
    QCOMPARE(sends.size(), 2);
    for (const Event &e : sends)
        QCOMPARE(e.text, "255.255.255.255:1500 " + request);
    QVERIFY2(sends[0].at >= 38 && sends[0].at < 200, qPrintable(QString::number(sends[0].at)));
    QVERIFY2(sends[1].at >= 418 && sends[1].at < 600, qPrintable(QString::number(sends[1].at)));
    // On the 1st and the 11th tick, each right after that tick's step,
    // however late the ticks came.
    QStringList order;
    for (const Event &e : run.events)
        order << e.name;
    QCOMPARE(order.indexOf("send"), 1);
    QCOMPARE(order.lastIndexOf("send"), 12);
}

void TstDiscoveryTasks::searchAfterAHoldUp_data()
{
    QTest::addColumn<int>("holdFromMs");
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<QString>("outcome");
    // The thread of the search's timer is busy from holdFromMs on. Each
    // hold-up stays well clear of the 400 ms beyond which the search pauses,
    // so that a busy machine starting or ending it late keeps its case.
    QTest::newRow("150 ms before the second request: made up") << 100 << 150 << "madeUp";
    QTest::newRow("250 ms over the second request: it goes late") << 370 << 250 << "lateRequest";
    QTest::newRow("1500 ms: the search pauses") << 100 << 1500 << "paused";
}

// A hold-up of the thread the search's timer lives on: a short one before
// the second request moves neither it nor the end; one over the second
// request sends it at once and the search still gives it its 400 ms; a long
// one pauses the search, which then still runs the rest of its time.
//
// The search's own moments are stamped on its thread as it emits: a record
// queued to this thread comes later by however long a busy machine keeps
// this thread waiting, which made the late request look sent after the
// search had timed its answers from it. Lower bounds are the search's
// promises and stay exact; upper bounds only catch a step that waits a whole
// stage too long, with the room a busy machine needs.
void TstDiscoveryTasks::searchAfterAHoldUp()
{
    QFETCH(int, holdFromMs);
    QFETCH(int, holdMs);
    QFETCH(QString, outcome);
    const int busyRoom = 250;
    TaskRun<Search> run;
    wireSearch(run);
    QMutex stampLock;
    QList<qint64> sentAt, stepAt;
    qint64 endAt = -1;
    connect(run.task, &Search::timeToSend, run.task, [&] {
        QMutexLocker locker(&stampLock);
        sentAt << run.clock.elapsed();
    }, Qt::DirectConnection);
    connect(run.task, &Search::progressAdd, run.task, [&] {
        QMutexLocker locker(&stampLock);
        stepAt << run.clock.elapsed();
    }, Qt::DirectConnection);
    connect(run.task, &Search::searchFinish, run.task, [&] {
        QMutexLocker locker(&stampLock);
        endAt = run.clock.elapsed();
    }, Qt::DirectConnection);
    QSignalSpy finished(run.task, &Search::searchFinish);
    qint64 holdEnd = -1;
    QTimer::singleShot(holdFromMs, this, [&] {
        QElapsedTimer busy;
        busy.start();
        while (busy.elapsed() < holdMs) {
        }
        holdEnd = run.clock.elapsed();
    });
    run.start(QString("30313233343536373839").repeated(4), hostIp);
    QVERIFY(finished.wait(holdMs + 3000));
    settle(100);

    QCOMPARE(run.named("progress").size(), 21);
    QCOMPARE(run.named("send").size(), 2);
    QMutexLocker locker(&stampLock);
    QCOMPARE(sentAt.size(), 2);
    QCOMPARE(stepAt.size(), 21);
    const qint64 end = endAt;
    const QString times = QStringLiteral("hold-up ended at %1 ms, requests at %2 and %3 ms, end at %4 ms")
                              .arg(holdEnd).arg(sentAt[0]).arg(sentAt[1]).arg(end);
    qInfo().noquote() << times;
    if (outcome == QLatin1String("madeUp")) {
        QVERIFY2(sentAt[1] >= 438 && sentAt[1] < 440 + busyRoom, qPrintable(times));
        QVERIFY2(end >= 838 && end < 840 + busyRoom, qPrintable(times));
    } else if (outcome == QLatin1String("lateRequest")) {
        // Sent at once: in the same pass as the first step after the
        // hold-up, not a step's 40 ms after it.
        qint64 firstStep = -1;
        for (const qint64 at : stepAt) {
            if (at >= holdEnd) {
                firstStep = at;
                break;
            }
        }
        QVERIFY2(sentAt[1] >= holdEnd && firstStep >= 0 && sentAt[1] - firstStep < 30, qPrintable(times));
        // 400 ms for the answers to the late request, as to one on time.
        QVERIFY2(end - sentAt[1] >= 398 && end - sentAt[1] < 400 + busyRoom, qPrintable(times));
    } else {
        // The rest of the search after the third step: 720 ms.
        QVERIFY2(end - holdEnd >= 680 && end - holdEnd < 720 + busyRoom, qPrintable(times));
        QVERIFY2(sentAt[1] - holdEnd >= 280, qPrintable(times));
    }
}

void TstDiscoveryTasks::searchTimedFromDeparture_data()
{
    QTest::addColumn<int>("heldRequest");
    QTest::addColumn<int>("holdMs");
    // The window's thread is busy from the request's emission on, so the
    // send it queued runs holdMs later.
    QTest::newRow("first request, 300 ms") << 1 << 300;
    QTest::newRow("second request, 300 ms") << 2 << 300;
    QTest::newRow("second request, 600 ms: longer than is made up") << 2 << 600;
}

// The socket sends on the window's thread, where a request may wait after
// the search asked for it. Its 400 ms count from when it left: the next
// request or the end comes no sooner, and a device that answers only it,
// 150 ms after it left, is found.
void TstDiscoveryTasks::searchTimedFromDeparture()
{
    QFETCH(int, heldRequest);
    QFETCH(int, holdMs);
    TaskRun<Search> run;
    wireSearch(run);
    QSignalSpy finished(run.task, &Search::searchFinish);

    // The device hears the requests on loopback, where the worker sends them.
    QUdpSocket device;
    QVERIFY(device.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const QByteArray reply = searchReply(QByteArray::fromHex("001a2b3c4d5e"), QByteArray::fromHex("9601a8c0"));
    QList<qint64> arrivals;
    connect(&device, &QUdpSocket::readyRead, this, [&, reply] {
        while (device.hasPendingDatagrams()) {
            QByteArray request(int(qMax<qint64>(device.pendingDatagramSize(), 0)), '\0');
            device.readDatagram(request.data(), request.size());
            arrivals << run.clock.elapsed();
            if (arrivals.size() == heldRequest)
                QTimer::singleShot(150, &device, [&run, reply] { run.feed(reply, deviceIp); });
        }
    });
    UdpWorker worker;
    connect(run.task, &Search::timeToSend, &worker, [&](QString, int, QString cmd) {
        if (run.named("send").size() == heldRequest) {
            QElapsedTimer busy;
            busy.start();
            while (busy.elapsed() < holdMs) {
            }
        }
        worker.send(QStringLiteral("127.0.0.1"), device.localPort(), cmd);
    });
    connect(&worker, &UdpWorker::sent, run.task, &Search::requestSent);
    // The moments are taken where they happen: the search's on its own
    // thread as it emits, the departure as the worker reports it. Records
    // queued to this thread come later by however long a busy machine keeps
    // it waiting.
    QMutex stampLock;
    QList<qint64> askedAt, leftAt;
    qint64 endAt = -1;
    connect(run.task, &Search::timeToSend, run.task, [&] {
        QMutexLocker locker(&stampLock);
        askedAt << run.clock.elapsed();
    }, Qt::DirectConnection);
    connect(run.task, &Search::searchFinish, run.task, [&] {
        QMutexLocker locker(&stampLock);
        endAt = run.clock.elapsed();
    }, Qt::DirectConnection);
    connect(&worker, &UdpWorker::sent, this, [&](QString, int, QString, qint64 sentAtMs) {
        QMutexLocker locker(&stampLock);
        leftAt << sentAtMs - run.clock.msecsSinceReference();
    });
    run.start(QString("30313233343536373839").repeated(4), hostIp);
    QVERIFY(finished.wait(holdMs + 3000));
    settle(200);

    QCOMPARE(run.named("progress").size(), 21);
    QCOMPARE(run.named("send").size(), 2);
    QCOMPARE(arrivals.size(), 2);
    QMutexLocker locker(&stampLock);
    QCOMPARE(askedAt.size(), 2);
    QCOMPARE(leftAt.size(), 2);
    const qint64 asked = askedAt[heldRequest - 1];
    const qint64 left = leftAt[heldRequest - 1];
    const qint64 next = heldRequest == 1 ? askedAt[1] : endAt;
    const QString times = QStringLiteral("request %1 asked for at %2 ms, left at %3 ms, next step at %4 ms, %5 found")
                              .arg(heldRequest).arg(asked).arg(left).arg(next).arg(run.named("found").size());
    qInfo().noquote() << times;
    QVERIFY2(left - asked >= holdMs - 5, qPrintable(times));
    // No sooner than 400 ms after it left; how much later is the
    // benchmarks' to say, a busy machine has room here.
    const int busyRoom = 250;
    QVERIFY2(next - left >= 398 && next - left < 400 + busyRoom, qPrintable(times));
    QCOMPARE(run.named("found").size(), 1);
}

void TstDiscoveryTasks::searchReplies_data()
{
    QTest::addColumn<QList<QByteArray>>("datagrams");
    QTest::addColumn<QStringList>("senders");
    QTest::addColumn<QStringList>("expected");

    const QByteArray mac = QByteArray::fromHex("001a2b3c4d5e");
    const QByteArray ip = QByteArray::fromHex("6401a8c0");
    const QString text = bytesToHexText(searchReply(mac, ip));
    QTest::newRow("35 bytes") << QList<QByteArray>{searchReply(mac, ip)}
                              << QStringList{"192.168.1.100"} << QStringList{text};
    QTest::newRow("34 and 36 bytes")
            << QList<QByteArray>{searchReply(mac, ip, 34), searchReply(mac, ip, 36)}
            << QStringList{"192.168.1.100", "192.168.1.100"} << QStringList{};
    QTest::newRow("own request, 40 bytes")
            << QList<QByteArray>{QByteArray("0123456789").repeated(4)}
            << QStringList{"192.168.1.100"} << QStringList{};
    QTest::newRow("device answering twice")
            << QList<QByteArray>{searchReply(mac, ip), searchReply(mac, ip)}
            << QStringList{"192.168.1.100", "192.168.1.100"} << QStringList{text, text};
    QTest::newRow("from the host's own address")
            << QList<QByteArray>{searchReply(mac, ip)} << QStringList{hostIp} << QStringList{};
}

void TstDiscoveryTasks::searchReplies()
{
    QFETCH(QList<QByteArray>, datagrams);
    QFETCH(QStringList, senders);
    QFETCH(QStringList, expected);

    TaskRun<Search> run;
    wireSearch(run);
    QSignalSpy finished(run.task, &Search::searchFinish);
    run.start(QString("30313233343536373839").repeated(4), hostIp);
    for (int i = 0; i < datagrams.size(); ++i)
        run.feed(datagrams[i], senders[i]);
    QVERIFY(finished.wait(3000));

    QStringList found;
    for (const Event &e : run.named("found"))
        found << e.text;
    QCOMPARE(found, expected);
    QCOMPARE(run.named("progress").size(), 21);
}

void TstDiscoveryTasks::searchIgnoresRepliesAfterItsEnd()
{
    TaskRun<Search> run;
    wireSearch(run);
    QSignalSpy finished(run.task, &Search::searchFinish);
    run.start(QString("30313233343536373839").repeated(4), hostIp);
    QVERIFY(finished.wait(3000));
    run.feed(searchReply(QByteArray(6, '\1'), QByteArray(4, '\2')), "192.168.1.100");
    settle(100);
    QCOMPARE(run.named("found").size(), 0);
    QCOMPARE(run.named("progress").size(), 21);
}

void TstDiscoveryTasks::configCommandText_data()
{
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("expected");

    QTest::newRow("worked example")
            << "001a2b3c4d5e" << "123456" << "192.168.1.20" << "192.168.1.150"
            << "001a2b3c4d5e" "313233343536" "1401a8c0" "2a20" "9601a8c0" "2a20" "0101a8c0"
               "0000c2010300000000ffffff";
    QTest::newRow("upper-case mac is kept as given")
            << "001A2B3C4D5E" << "000000" << "10.0.0.5" << "10.0.0.9"
            << "001A2B3C4D5E" "303030303030" "0500000a" "2a20" "0900000a" "2a20" "0100000a"
               "0000c2010300000000ffffff";
}

void TstDiscoveryTasks::configCommandText()
{
    QFETCH(QString, mac);
    QFETCH(QString, access);
    QFETCH(QString, host);
    QFETCH(QString, device);
    QFETCH(QString, expected);

    const QString text = netConfigCommandText(mac, access, host, 8234, device, 8234);
    QCOMPARE(text, expected);
    QByteArray bytes;
    hexTextToBytes(text, bytes);
    QCOMPARE(bytes.size(), 40);
}

void TstDiscoveryTasks::accessCodeSetting_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("expected");

    QTest::newRow("missing") << QVariant() << QString(defaultAccessCode);
    QTest::newRow("six digits") << QVariant("987654") << "987654";
    QTest::newRow("five digits") << QVariant("98765") << QString(defaultAccessCode);
    QTest::newRow("seven digits") << QVariant("9876543") << QString(defaultAccessCode);
    QTest::newRow("a letter") << QVariant("98765a") << QString(defaultAccessCode);
    QTest::newRow("non-ascii digit") << QVariant(QString::fromUtf8("98765\u0663"))
                                     << QString(defaultAccessCode);
}

void TstDiscoveryTasks::accessCodeSetting()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QSettings settings(dir.filePath("s.ini"), QSettings::IniFormat);
    if (stored.isValid())
        settings.setValue("network/accessCode", stored);
    QCOMPARE(netConfigAccessCode(settings), expected);
}

// What the device does: echo on the first broadcast, answer differently, or
// stay silent; when and how the task ends, and how many broadcasts went out.
void TstDiscoveryTasks::configEnds_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("minMs");
    QTest::addColumn<int>("maxMs");
    QTest::addColumn<int>("sends");

    // The first broadcast goes out on the 2nd tick, 60 ms, and a silent task
    // ends on the 6th, 180 ms; the 30 ms timer is coarse, each tick may come
    // up to 5% of it early. An answer must end the task before the 6th tick
    // could (171 ms), and silence before a wait counted from the last
    // broadcast would (285 ms).
    QTest::newRow("echo after the first") << "echo" << "ack" << 57 << 171 << 1;
    QTest::newRow("search reply") << "reply35" << "finish" << 57 << 171 << 1;
    QTest::newRow("echo differing in one digit") << "wrong" << "finish" << 57 << 171 << 1;
    QTest::newRow("lower-case echo of an upper-case mac") << "lowered" << "finish" << 57 << 171 << 1;
    QTest::newRow("own broadcast heard, then silence") << "host" << "finish" << 171 << 285 << 3;
    QTest::newRow("silence") << "none" << "finish" << 171 << 285 << 3;
}

void TstDiscoveryTasks::configEnds()
{
    QFETCH(QString, answer);
    QFETCH(QString, result);
    QFETCH(int, minMs);
    QFETCH(int, maxMs);
    QFETCH(int, sends);

    const QString mac = answer == "lowered" ? "001A2B3C4D5E" : "001a2b3c4d5e";
    const QString command = netConfigCommandText(mac, "123456", hostIp, 8234, deviceIp, 8234);
    TaskRun<SetDevice> run;
    connect(run.task, &SetDevice::getDeviceAckSig, this, [&run] { run.record("ack"); });
    connect(run.task, &SetDevice::setDeviceFinish, this, [&run] { run.record("finish"); });
    connect(run.task, &SetDevice::timeToSend, this, [&](QString ip, int port, QString cmd) {
        run.record("send", ip + ":" + QString::number(port) + " " + cmd);
        if (run.named("send").size() != 1)
            return;
        QByteArray bytes;
        hexTextToBytes(cmd, bytes);
        if (answer == "echo" || answer == "lowered") {
            run.feed(bytes, deviceIp);
        } else if (answer == "host") {
            run.feed(bytes, hostIp);
        } else if (answer == "wrong") {
            bytes[39] = '\xfe';
            run.feed(bytes, deviceIp);
        } else if (answer == "reply35") {
            run.feed(QByteArray(35, '\1'), deviceIp);
        }
    });
    QSignalSpy acks(run.task, &SetDevice::getDeviceAckSig);
    QSignalSpy ends(run.task, &SetDevice::setDeviceFinish);
    run.start(command, hostIp);
    QVERIFY(waitUntil([&] { return acks.count() + ends.count() > 0; }, 2000));
    settle(150); // no broadcast and no second result may follow

    QCOMPARE(acks.count() + ends.count(), 1);
    QCOMPARE(QString(acks.count() ? "ack" : "finish"), result);
    QCOMPARE(run.events.last().name, result);
    const qint64 at = run.named(result).at(0).at;
    QVERIFY2(at >= minMs && at < maxMs, qPrintable(QString::number(at)));
    const QList<Event> sent = run.named("send");
    QCOMPARE(sent.size(), sends);
    for (const Event &e : sent)
        QCOMPARE(e.text, "255.255.255.255:1500 " + command);
}

QTEST_GUILESS_MAIN(TstDiscoveryTasks)
#include "tst_discoverytasks.moc"

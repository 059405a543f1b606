#include "logcapture.h"
#include "udpworker.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#ifdef Q_OS_LINUX
#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <sys/socket.h>

namespace {
// Reads (not peeks) still to fail, as a read does when the system reports
// an error for the socket between its readiness and the read itself.
std::atomic<int> failingReads{0};
}

// Every datagram read of this process passes here first.
extern "C" ssize_t recvmsg(int fd, struct msghdr *msg, int flags)
{
    using Recvmsg = ssize_t (*)(int, struct msghdr *, int);
    static const Recvmsg next = reinterpret_cast<Recvmsg>(dlsym(RTLD_NEXT, "recvmsg"));
    if (!(flags & MSG_PEEK) && failingReads.fetch_sub(1) > 0) {
        errno = ECONNRESET;
        return -1;
    }
    return next(fd, msg, flags);
}
#endif

namespace {
const char *const HostIp = "127.0.0.1";
const char *const PeerIp = "127.0.0.2";
const quint16 Port = 8234;
}

class tst_UdpWorker : public QObject
{
    Q_OBJECT
private slots:
    void bindFailure();
    void delivery_data();
    void delivery();
    void burstWhileBusy();
    void failedReadHandsNothingOn();
    void sendWritesHexAsOneDatagram();
    void sendReportedAfterWaitingDatagrams();
    void oversizedSendFails();
    void addressWithLeadingZeroNotSent();
};

// An address that is not on this host cannot be bound: one log line, one
// error, and nothing ever arrives through that worker.
void tst_UdpWorker::bindFailure()
{
    LogCapture log;
    UdpWorker worker;
    QSignalSpy errors(&worker, &UdpWorker::error);
    QSignalSpy msgs(&worker, &UdpWorker::getMsg);
    worker.init(QStringLiteral("192.0.2.1"), Port);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(log.lines(), QStringList{QStringLiteral("failed to bind \"192.0.2.1\" 8234")});

    // The port stays free: the closed socket holds nothing.
    QUdpSocket probe;
    QVERIFY(probe.bind(QHostAddress(HostIp), Port, QAbstractSocket::DontShareAddress));
    probe.close();
    QUdpSocket peer;
    peer.writeDatagram("x", QHostAddress(HostIp), Port);
    QVERIFY(!msgs.wait(200));
    QCOMPARE(errors.count(), 1);
}

void tst_UdpWorker::delivery_data()
{
    QTest::addColumn<QList<QByteArray>>("datagrams");
    QTest::newRow("empty datagram") << QList<QByteArray>{QByteArray()};
    QTest::newRow("two at once, in order")
            << QList<QByteArray>{QByteArray::fromHex("5510023e3e"), QByteArray("V1.0\0x", 6)};
    QTest::newRow("any content") << QList<QByteArray>{QByteArray(1400, '\xff')};
}

// Every datagram is handed on as it came, with the sender's address.
void tst_UdpWorker::delivery()
{
    QFETCH(QList<QByteArray>, datagrams);
    UdpWorker worker;
    QSignalSpy errors(&worker, &UdpWorker::error);
    QSignalSpy msgs(&worker, &UdpWorker::getMsg);
    worker.init(HostIp, Port);
    QCOMPARE(errors.count(), 0);

    QUdpSocket peer;
    QVERIFY(peer.bind(QHostAddress(PeerIp), 0));
    for (const QByteArray &d : datagrams)
        peer.writeDatagram(d, QHostAddress(HostIp), Port);
    for (int i = 0; i < 20 && msgs.count() < datagrams.size(); ++i)
        msgs.wait(100);
    QCOMPARE(msgs.count(), datagrams.size());
    for (int i = 0; i < datagrams.size(); ++i) {
        QCOMPARE(msgs.at(i).at(0).toByteArray(), datagrams.at(i));
        QCOMPARE(msgs.at(i).at(1).toString(), QString(PeerIp));
    }
}

// A whole network answering at once while the worker's thread is busy: more
// replies than the system's default receive buffer holds (about 250 of 35
// bytes) are all kept, and the first pass of the event loop hands on every
// one, in order.
void tst_UdpWorker::burstWhileBusy()
{
    UdpWorker worker;
    QSignalSpy msgs(&worker, &UdpWorker::getMsg);
    worker.init(HostIp, Port);
    QUdpSocket peer;
    QVERIFY(peer.bind(QHostAddress(PeerIp), 0));
    const int burst = 400;
    for (int i = 0; i < burst; ++i) {
        QByteArray reply(35, '\0');
        reply[0] = char(i >> 8);
        reply[1] = char(i);
        QCOMPARE(peer.writeDatagram(reply, QHostAddress(HostIp), Port), qint64(35));
    }
    QCoreApplication::processEvents();
    QCOMPARE(msgs.count(), burst);
    for (int i = 0; i < burst; ++i) {
        const QByteArray got = msgs.at(i).at(0).toByteArray();
        QCOMPARE((quint8(got.at(0)) << 8) | quint8(got.at(1)), i);
    }
}

// A read that fails hands on no datagram: nothing zero-filled from an empty
// sender. The datagram that stayed pending is handed on, once, as it came.
void tst_UdpWorker::failedReadHandsNothingOn()
{
#ifndef Q_OS_LINUX
    QSKIP("the failing read is made by standing in for the system's recvmsg");
#else
    UdpWorker worker;
    QSignalSpy msgs(&worker, &UdpWorker::getMsg);
    worker.init(HostIp, Port);
    QUdpSocket peer;
    QVERIFY(peer.bind(QHostAddress(PeerIp), 0));
    failingReads = 1;
    QCOMPARE(peer.writeDatagram("abc", QHostAddress(HostIp), Port), qint64(3));
    QVERIFY(msgs.wait(2000));
    QVERIFY(!msgs.wait(300));
    QVERIFY2(failingReads <= 0, "the worker never read");
    failingReads = 0;
    QCOMPARE(msgs.count(), 1);
    QCOMPARE(msgs.at(0).at(0).toByteArray(), QByteArray("abc"));
    QCOMPARE(msgs.at(0).at(1).toString(), QString(PeerIp));
#endif
}

// Blanks are skipped, and the port is taken as a 16-bit number.
void tst_UdpWorker::sendWritesHexAsOneDatagram()
{
    QUdpSocket peer;
    QVERIFY(peer.bind(QHostAddress(PeerIp), Port));
    UdpWorker worker;
    worker.init(HostIp, Port);
    QSignalSpy errors(&worker, &UdpWorker::error);
    QSignalSpy sent(&worker, &UdpWorker::sent);
    // Both bounds read the same clock as the report, each rounded down to
    // the millisecond as the report is.
    QElapsedTimer clock;
    clock.start();
    const qint64 before = clock.msecsSinceReference();
    worker.send(PeerIp, Port + 65536, QStringLiteral("55 ab01ccaa"));
    clock.start();
    const qint64 after = clock.msecsSinceReference();
    // Reported once it has left, with what was asked and when it left.
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.at(0).at(0).toString(), QString(PeerIp));
    QCOMPARE(sent.at(0).at(1).toInt(), Port + 65536);
    QCOMPARE(sent.at(0).at(2).toString(), QStringLiteral("55 ab01ccaa"));
    const qint64 at = sent.at(0).at(3).toLongLong();
    QVERIFY2(at >= before && at <= after, qPrintable(QStringLiteral("%1 not in %2..%3").arg(at).arg(before).arg(after)));
    QTRY_VERIFY_WITH_TIMEOUT(peer.hasPendingDatagrams(), 1000);
    QByteArray got(int(peer.pendingDatagramSize()), '\0');
    QHostAddress from;
    quint16 fromPort = 0;
    peer.readDatagram(got.data(), got.size(), &from, &fromPort);
    QCOMPARE(got, QByteArray::fromHex("55ab01ccaa"));
    QCOMPARE(from, QHostAddress(HostIp));
    QCOMPARE(fromPort, Port);
    QCOMPARE(errors.count(), 0);
}

// Datagrams that reached the socket while its thread was busy are handed on
// before a send is reported, and the report carries what was sent; a reply
// to the datagram comes after it.
void tst_UdpWorker::sendReportedAfterWaitingDatagrams()
{
    QUdpSocket peer;
    QVERIFY(peer.bind(QHostAddress(PeerIp), Port));
    UdpWorker worker;
    worker.init(HostIp, Port);
    QStringList order;
    connect(&worker, &UdpWorker::getMsg, this,
            [&order](QByteArray datagram) { order << QString::fromLatin1(datagram); });
    connect(&worker, &UdpWorker::sent, this, [&order](QString devIp, int devPort, QString cmd, qint64) {
        order << QStringLiteral("sent %1:%2 %3").arg(devIp).arg(devPort).arg(cmd);
    });
    QCOMPARE(peer.writeDatagram("early", QHostAddress(HostIp), Port), qint64(5));
    // Loopback has put it in the worker's socket already; no event loop has
    // run since to hand it on.
    QVERIFY(order.isEmpty());
    worker.send(PeerIp, Port, QStringLiteral("55ab01ccaa"));
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 2, 1000);
    QCOMPARE(order, (QStringList{QStringLiteral("early"), QStringLiteral("sent 127.0.0.2:8234 55ab01ccaa")}));
    QTRY_VERIFY_WITH_TIMEOUT(peer.hasPendingDatagrams(), 1000);
    QCOMPARE(peer.pendingDatagramSize(), qint64(5));
    // With nothing waiting, a send goes out at once.
    worker.send(PeerIp, Port, QStringLiteral("55ab02"));
    QCOMPARE(order.size(), 3);
    QCOMPARE(order.last(), QStringLiteral("sent 127.0.0.2:8234 55ab02"));
    order.removeLast();
    QCOMPARE(peer.writeDatagram("late", QHostAddress(HostIp), Port), qint64(4));
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 3, 1000);
    QCOMPARE(order.last(), QStringLiteral("late"));
}

// A datagram larger than UDP can carry is not written: the worker reports an
// error, not a send.
void tst_UdpWorker::oversizedSendFails()
{
    UdpWorker worker;
    worker.init(HostIp, Port);
    QSignalSpy errors(&worker, &UdpWorker::error);
    QSignalSpy msgs(&worker, &UdpWorker::getMsg);
    QSignalSpy sent(&worker, &UdpWorker::sent);
    worker.send(PeerIp, Port, QString(70000 * 2, QLatin1Char('a')));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(sent.count(), 0);
    // Closed: what is sent to its address no longer arrives.
    QUdpSocket peer;
    peer.writeDatagram("x", QHostAddress(HostIp), Port);
    QVERIFY(!msgs.wait(200));
}


// A field with a leading zero would be read as octal by the socket and reach
// another host (.041 as .33); the worker sends nothing, reports no send and
// keeps its socket.
void tst_UdpWorker::addressWithLeadingZeroNotSent()
{
    QUdpSocket octal;
    QVERIFY(octal.bind(QHostAddress(QStringLiteral("127.0.0.33")), Port));
    QUdpSocket peer;
    QVERIFY(peer.bind(QHostAddress(PeerIp), Port));
    UdpWorker worker;
    worker.init(HostIp, Port);
    QSignalSpy errors(&worker, &UdpWorker::error);
    QSignalSpy sent(&worker, &UdpWorker::sent);
    worker.send(QStringLiteral("127.0.0.041"), Port, QStringLiteral("55ab01ccaa"));
    worker.send(QStringLiteral("127.0.0.002"), Port, QStringLiteral("55ab01ccaa"));
    QCOMPARE(sent.count(), 0);
    QCOMPARE(errors.count(), 0);
    // Still open: a plain address goes out.
    worker.send(PeerIp, Port, QStringLiteral("55ab02"));
    QCOMPARE(sent.count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(peer.hasPendingDatagrams(), 1000);
    QCOMPARE(peer.pendingDatagramSize(), qint64(3));
    QTest::qWait(100);
    QVERIFY(!octal.hasPendingDatagrams());
}

QTEST_GUILESS_MAIN(tst_UdpWorker)
#include "tst_udpworker.moc"

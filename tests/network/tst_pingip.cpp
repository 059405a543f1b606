/*
 * Tests the ping helpers: the checks that read Windows or iputils ping output for a reply, the
 * dotted IPv4 check, the argument builder, and the PingIp task run on a thread of its own. A
 * message handler, installed once in initTestCase, collects every logged line under a mutex.
 * pingTask uses that log to tell whether a line starting with the ping program's path was logged,
 * and which verdict line was written. Each pingTask row clears the log, calls init on the task
 * before moving it to the thread, and only then starts the thread.
 */
#include <QMutex>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include "pingcommand.h"
#include "pingip.h"

// Log lines of every thread, so a test can tell whether a program was run.
static QMutex logMutex;
// Filled from whatever thread logs, so it is read, appended to and cleared only while logMutex is
// held.
static QStringList logLines;
// The handler that was in place before collect; collect forwards every message to it, so ordinary
// output still appears.
static QtMessageHandler previousHandler = nullptr;

// The lock is released in the inner block before forwarding, so the forwarded handler never runs
// while logMutex is held.
static void collect(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    {
        QMutexLocker lock(&logMutex);
        logLines << msg;
    }
    previousHandler(type, context, msg);
}

class TstPingIp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowsOutput_data();
    void windowsOutput();
    void iputilsOutput_data();
    void iputilsOutput();
    void addressCheck_data();
    void addressCheck();
    void argumentsStayWhole();
    void pingTask_data();
    void pingTask();
};

void TstPingIp::initTestCase()
{
    // Stays installed for the whole run, so later test functions' messages are collected too.
    previousHandler = qInstallMessageHandler(collect);
}

void TstPingIp::windowsOutput_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("reply");

    // Only a "Reply from" line that carries time and TTL counts; a reply from the sender's own
    // address saying the host is unreachable does not.
    QTest::newRow("reply") << "Pinging 10.0.0.5 from 10.0.0.2 with 32 bytes of data:\r\n"
                              "Reply from 10.0.0.5: bytes=32 time<1ms TTL=128\r\n" << true;
    QTest::newRow("localised reply") << QString::fromUtf8("来自 10.0.0.5 的回复: 字节=32 时间=3ms TTL=64") << true;
    QTest::newRow("time-out") << "Request timed out.\r\n" << false;
    QTest::newRow("unreachable") << "Reply from 10.0.0.2: Destination host unreachable.\r\n" << false;
    QTest::newRow("error text") << "PING: transmit failed. General failure.\r\n" << false;
    // The same reply with "MS" and "ttl" must not count, so the expected match is case-sensitive.
    QTest::newRow("other letter case") << "Reply from 10.0.0.5: bytes=32 time<1MS ttl=128" << false;
    QTest::newRow("no output") << "" << false;
}

void TstPingIp::windowsOutput()
{
    QFETCH(QString, output);
    QFETCH(bool, reply);
    QCOMPARE(windowsPingShowsReply(output), reply);
}

void TstPingIp::iputilsOutput_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("reply");

    QTest::newRow("reply") << "PING 127.0.0.1 (127.0.0.1) from 127.0.0.1 : 56(84) bytes of data.\n"
                              "64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.060 ms\n\n"
                              "--- 127.0.0.1 ping statistics ---\n"
                              "1 packets transmitted, 1 received, 0% packet loss, time 0ms\n" << true;
    // The header and statistics name the address, yet "0 received" must still read as no reply.
    QTest::newRow("no reply") << "PING 10.1.2.3 (10.1.2.3) from 127.0.0.1 : 56(84) bytes of data.\n\n"
                                 "--- 10.1.2.3 ping statistics ---\n"
                                 "1 packets transmitted, 0 received, 100% packet loss, time 0ms\n" << false;
    QTest::newRow("unreachable") << "From 10.0.0.2 icmp_seq=1 Destination Host Unreachable\n" << false;
    QTest::newRow("header only") << "PING 10.0.0.5 (10.0.0.5) 56(84) bytes of data.\n" << false;
    QTest::newRow("no output") << "" << false;
}

void TstPingIp::iputilsOutput()
{
    QFETCH(QString, output);
    QFETCH(bool, reply);
    QCOMPARE(iputilsPingShowsReply(output), reply);
}

void TstPingIp::addressCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    QTest::newRow("plain") << "192.168.1.150" << true;
    QTest::newRow("empty") << "" << false;
    // Only an exact dotted quad is valid: no option, outer blank, missing part, leading zero,
    // value above 255, host name or IPv6 form.
    QTest::newRow("with an option") << "192.168.1.150 -c 5" << false;
    QTest::newRow("option alone") << "-f" << false;
    QTest::newRow("outer blank") << " 192.168.1.150" << false;
    QTest::newRow("three parts") << "192.168.1" << false;
    QTest::newRow("leading zero") << "192.168.01.150" << false;
    QTest::newRow("out of range") << "192.168.1.256" << false;
    QTest::newRow("host name") << "localhost" << false;
    QTest::newRow("ipv6") << "::1" << false;
}

void TstPingIp::addressCheck()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(isDottedIpv4(text), valid);
}

void TstPingIp::argumentsStayWhole()
{
    // The device text carries an option; it must appear as one whole element, never split into
    // separate arguments.
    const QStringList args = pingArguments("10.0.0.2", "10.0.0.5 -c 9");
    QCOMPARE(args.count("10.0.0.5 -c 9"), 1);
    QCOMPARE(args.count("10.0.0.2"), 1);
    QVERIFY(QFileInfo(pingProgram()).isAbsolute());
}

// Inside the test's own network namespace: loopback answers, 10.1.2.3 has
// nobody behind it.
void TstPingIp::pingTask_data()
{
    QTest::addColumn<QString>("devIp");
    QTest::addColumn<bool>("used");
    QTest::addColumn<bool>("programRun");

    QTest::newRow("loopback answers") << "127.0.0.1" << true << true;
    QTest::newRow("nobody there") << "10.1.2.3" << false << true;
    QTest::newRow("address with an option") << "127.0.0.1 -c 3" << false << false;
    QTest::newRow("empty") << "" << false << false;
}

void TstPingIp::pingTask()
{
    QFETCH(QString, devIp);
    QFETCH(bool, used);
    QFETCH(bool, programRun);

    {
        QMutexLocker lock(&logMutex);
        logLines.clear();
    }
    auto *task = new PingIp;
    auto *thread = new QThread;
    QThread *emittedOn = nullptr;
    // Direct connections run in the emitting thread, so emittedOn records where either signal was
    // raised; it is compared with the worker thread below.
    connect(task, &PingIp::hadUsed, task, [&] { emittedOn = QThread::currentThread(); }, Qt::DirectConnection);
    connect(task, &PingIp::notUse, task, [&] { emittedOn = QThread::currentThread(); }, Qt::DirectConnection);
    QSignalSpy hadUsed(task, &PingIp::hadUsed);
    QSignalSpy notUse(task, &PingIp::notUse);

    // As the controller does it: init before the move, then start.
    task->init("127.0.0.1", devIp);
    task->moveToThread(thread);
    thread->start();
    // Waits up to 5 s for either signal, then requires the thread to end on its own within 3 s.
    QVERIFY(QTest::qWaitFor([&] { return hadUsed.count() + notUse.count() > 0; }, 5000));
    QVERIFY(thread->wait(3000));
    QCOMPARE(hadUsed.count(), used ? 1 : 0);
    QCOMPARE(notUse.count(), used ? 0 : 1);
    QCOMPARE(emittedOn, thread);

    bool ran = false;
    {
        QMutexLocker lock(&logMutex);
        // A row counts as having run the program when any logged line begins with the program's
        // path.
        for (const QString &line : qAsConst(logLines))
            ran = ran || line.startsWith(pingProgram());
        // A verdict line naming the address is expected in every row, including rows where the
        // address was refused without running the program.
        QVERIFY(logLines.contains((used ? "this ip had Used " : "this ip not Used ") + devIp));
    }
    QCOMPARE(ran, programRun);
    delete thread;
    delete task;
}

QTEST_GUILESS_MAIN(TstPingIp)
#include "tst_pingip.moc"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include "getipsp.h"
#include "hostenumeration.h"
#include "systemhostenumeration.h"
#include "timerctrl.h"

// Lists set by the test, read by the list worker's thread; records which
// list was asked for, from which thread.
class FakeEnumeration : public HostEnumeration
{
public:
    QStringList addressTexts() override
    {
        QMutexLocker lock(&mutex);
        calls << QStringLiteral("ip");
        threads << QThread::currentThread();
        return addresses;
    }
    QStringList usablePortNames() override
    {
        QMutexLocker lock(&mutex);
        calls << QStringLiteral("sp");
        threads << QThread::currentThread();
        return ports;
    }
    void set(const QStringList &a, const QStringList &p)
    {
        QMutexLocker lock(&mutex);
        addresses = a;
        ports = p;
    }
    QStringList takeCalls()
    {
        QMutexLocker lock(&mutex);
        const QStringList c = calls;
        calls.clear();
        return c;
    }
    QList<QThread *> takeThreads()
    {
        QMutexLocker lock(&mutex);
        const QList<QThread *> t = threads;
        threads.clear();
        return t;
    }

private:
    QMutex mutex;
    QStringList addresses, ports, calls;
    QList<QThread *> threads;
};

class TstHostLists : public QObject
{
    Q_OBJECT

private slots:
    void addressListText_data();
    void addressListText();
    void emissionRule_data();
    void emissionRule();
    void timerDeliversListsAtOnceThenOnTicks();
    void secondInitChangesNothing();
    void portProbe();
    void systemPortListKeptAcrossCalls();
    void readMeMissing();
    void hidingKeepsTheFile();
};

void TstHostLists::addressListText_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("expected");

    QTest::newRow("two adapters and loopback")
            << QStringList{"192.168.1.20", "127.0.0.1", "10.0.0.5", "::1"}
            << "192.168.1.20,10.0.0.5,";
    QTest::newRow("only the exact loopback text is left out")
            << QStringList{"127.0.0.1", "127.0.0.2"} << "127.0.0.2,";
    QTest::newRow("last number 255 passes the search")
            << QStringList{"192.168.1.255"} << "192.168.1.255,";
    QTest::newRow("ipv6 only with a dotted part")
            << QStringList{"fe80::1%eth0", "::ffff:192.168.1.5"} << "::ffff:192.168.1.5,";
    QTest::newRow("nothing usable") << QStringList{"::1", "127.0.0.1"} << "";
    QTest::newRow("none") << QStringList{} << "";
}

void TstHostLists::addressListText()
{
    QFETCH(QStringList, addresses);
    QFETCH(QString, expected);
    QCOMPARE(GetIpSp::hostIpListText(addresses), expected);
}

// Each step computes both lists once; "-" means nothing may be emitted.
void TstHostLists::emissionRule_data()
{
    QTest::addColumn<QList<QStringList>>("steps");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("unchanged, shorter, gone, back")
            << QList<QStringList>{{"192.168.1.20", "10.0.0.5"}, {"192.168.1.20", "10.0.0.5"},
                                  {"192.168.1.20"}, {}, {"192.168.1.20"},
                                  {"192.168.1.20", "10.0.0.5"}}
            << QStringList{"192.168.1.20,10.0.0.5,", "-", "192.168.1.20,", "-", "-",
                           "192.168.1.20,10.0.0.5,"};
    QTest::newRow("empty from the start")
            << QList<QStringList>{{}, {"10.0.0.5"}}
            << QStringList{"-", "10.0.0.5,"};
}

void TstHostLists::emissionRule()
{
    QFETCH(QList<QStringList>, steps);
    QFETCH(QStringList, expected);

    auto fake = QSharedPointer<FakeEnumeration>::create();
    GetIpSp worker;
    worker.setEnumeration(fake);
    QSignalSpy ips(&worker, &GetIpSp::ipChanged);
    QSignalSpy sps(&worker, &GetIpSp::spChanged);

    for (int i = 0; i < steps.size(); ++i) {
        // The same names serve as port names: both lists follow one rule.
        fake->set(steps[i], steps[i]);
        worker.getIp();
        worker.getSp();
        const int want = expected[i] == QLatin1String("-") ? 0 : 1;
        QCOMPARE(ips.count(), want);
        QCOMPARE(sps.count(), want);
        if (want) {
            QCOMPARE(ips.takeFirst().at(0).toString(), expected[i]);
            QCOMPARE(sps.takeFirst().at(0).toString(), expected[i]);
        }
    }
}

void TstHostLists::timerDeliversListsAtOnceThenOnTicks()
{
    auto fake = QSharedPointer<FakeEnumeration>::create();
    fake->set({"192.168.1.20"}, {"COM3", "COM7"});
    TimerCtrl ctrl(fake);
    QSignalSpy ips(&ctrl, &TimerCtrl::updateIpTriggered);
    QSignalSpy sps(&ctrl, &TimerCtrl::updateSpTriggered);

    QElapsedTimer clock;
    clock.start();
    ctrl.updateIpSpInit();
    // The addresses before the call returns, on this thread.
    QCOMPARE(ips.count(), 1);
    QCOMPARE(ips.takeFirst().at(0).toString(), QStringLiteral("192.168.1.20,"));
    // The ports soon after, made on the worker's thread.
    QCOMPARE(sps.count(), 0);
    QVERIFY(sps.wait(1000));
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(sps.takeFirst().at(0).toString(), QStringLiteral("COM3,COM7,"));
    const QList<QThread *> threads = fake->takeThreads();
    QCOMPARE(threads.size(), 2);
    QCOMPARE(threads.at(0), QThread::currentThread());
    QVERIFY(threads.at(1) != QThread::currentThread());
    QCOMPARE(fake->takeCalls(), (QStringList{"ip", "sp"}));

    // The first tick, 2000 ms after the call; a coarse timer may fire up to
    // 5% early.
    fake->set({"192.168.1.20", "10.0.0.5"}, {"COM3", "COM7"});
    QVERIFY(ips.wait(3000));
    QVERIFY2(clock.elapsed() >= 1900 && clock.elapsed() < 2600, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(ips.takeFirst().at(0).toString(), QStringLiteral("192.168.1.20,10.0.0.5,"));
    QCOMPARE(sps.count(), 0);
    // One tick: ports first, then addresses, off the GUI thread.
    QCOMPARE(fake->takeCalls(), (QStringList{"sp", "ip"}));
    for (QThread *t : fake->takeThreads())
        QVERIFY(t != QThread::currentThread());
}

void TstHostLists::secondInitChangesNothing()
{
    auto fake = QSharedPointer<FakeEnumeration>::create();
    fake->set({"10.0.0.5"}, {"COM1"});
    TimerCtrl ctrl(fake);
    QSignalSpy ips(&ctrl, &TimerCtrl::updateIpTriggered);
    QSignalSpy sps(&ctrl, &TimerCtrl::updateSpTriggered);

    ctrl.updateIpSpInit();
    ctrl.updateIpSpInit();
    QCOMPARE(ips.count(), 1);
    QVERIFY(sps.wait(1000));
    QTest::qWait(50);
    QCOMPARE(sps.count(), 1);
    QCOMPARE(fake->takeCalls(), (QStringList{"ip", "sp"}));

    // Wait through one tick: each list is still computed once per tick.
    fake->set({"10.0.0.6"}, {"COM1"});
    QVERIFY(ips.wait(3000));
    QTest::qWait(50);
    QCOMPARE(fake->takeCalls(), (QStringList{"sp", "ip"}));
    QCOMPARE(ips.count(), 2);
}

// A pseudo-terminal pair plays the port; pseudo-terminals are not in the
// system's port list, so the probe is asked about the node directly.
void TstHostLists::portProbe()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Lock files are machine-wide and named after the node: keep the name ours.
    const QString name = QStringLiteral("ttyHostLists%1").arg(QCoreApplication::applicationPid());
    const QString node = dir.filePath(name);
    QProcess socat;
    socat.start(QStringLiteral("socat"),
                {QStringLiteral("pty,raw,echo=0,link=") + node,
                 QStringLiteral("pty,raw,echo=0,link=") + dir.filePath(QStringLiteral("peer"))});
    QVERIFY(socat.waitForStarted(5000));
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(node); }, 5000));

    QVERIFY(SystemHostEnumeration::portUsable(node));
    {
        // Held by another owner: still offered.
        QSerialPort holder(node);
        QVERIFY(holder.open(QIODevice::ReadWrite));
        QVERIFY(SystemHostEnumeration::portUsable(node));
    }
    // A node that exists but is no terminal, and one that does not exist.
    QFile plain(dir.filePath(QStringLiteral("ttyPlain")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    QVERIFY(!SystemHostEnumeration::portUsable(plain.fileName()));
    QVERIFY(!SystemHostEnumeration::portUsable(dir.filePath(QStringLiteral("ttyNone"))));

    socat.kill();
    socat.waitForFinished(5000);
}

// The system's port list is walked again only when the terminal devices
// change; repeated calls must still give what a fresh walk gives.
void TstHostLists::systemPortListKeptAcrossCalls()
{
    SystemHostEnumeration kept;
    const QStringList first = kept.usablePortNames();
    QCOMPARE(kept.usablePortNames(), first);
    QCOMPARE(SystemHostEnumeration().usablePortNames(), first);
#ifdef Q_OS_LINUX
    QVERIFY(!SystemHostEnumeration::terminalDeviceNames().isEmpty());
#endif
}

void TstHostLists::readMeMissing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    TimerCtrl ctrl;
    QTest::ignoreMessage(QtDebugMsg, "fail to open \"readme.pdf\"");
    const bool opened = ctrl.openReadMe();
    QDir::setCurrent(old);
    QVERIFY(!opened);
}

void TstHostLists::hidingKeepsTheFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QFile file(QStringLiteral("device_db"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    TimerCtrl ctrl;
    ctrl.setAttrib();
    const bool kept = QFile::exists(QStringLiteral("device_db"));
    QDir::setCurrent(old);
    QVERIFY(kept);
}

QTEST_GUILESS_MAIN(TstHostLists)
#include "tst_hostlists.moc"

/*
 * Table-driven checks of the port name rules. Each row gives a name and what acceptedPortName
 * returns for it, with an empty string meaning refused. location() checks how portLocation joins
 * an accepted name with the device folder.
 */
#include "portname.h"

#include <QtTest>

class TestPortName : public QObject
{
    Q_OBJECT
private slots:
    void comNumberRule_data();
    void comNumberRule();
    void deviceNodeRule_data();
    void deviceNodeRule();
    void location();
};

void TestPortName::comNumberRule_data()
{
    QTest::addColumn<QString>("com");
    QTest::addColumn<QString>("accepted");
    // The ComNumber rule upper-cases the name and needs 1 to 999, with no leading zero, right
    // after COM. A prefix such as XCOM12 is kept, but paths, spaces and trailing text are refused.
    QTest::newRow("lower case is upper-cased") << "com7" << "COM7";
    QTest::newRow("plain") << "COM3" << "COM3";
    QTest::newRow("three digits") << "COM999" << "COM999";
    QTest::newRow("prefix before COM") << "XCOM12" << "XCOM12";
    QTest::newRow("zero") << "COM0" << "";
    QTest::newRow("leading zero") << "COM07" << "";
    QTest::newRow("four digits") << "COM1000" << "";
    QTest::newRow("no COM") << "PORT" << "";
    QTest::newRow("COM alone") << "COM" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("trailing text") << "COM3x" << "";
    QTest::newRow("trailing space") << "COM3 " << "";
    QTest::newRow("file path") << "C:\\temp\\COM1" << "";
    QTest::newRow("device path") << "\\\\.\\COM3" << "";
    QTest::newRow("slash path") << "../COM3" << "";
    QTest::newRow("unix name") << "ttyUSB0" << "";
}

void TestPortName::comNumberRule()
{
    QFETCH(QString, com);
    QFETCH(QString, accepted);
    QCOMPARE(acceptedPortName(com, PortNameRule::ComNumber), accepted);
}

void TestPortName::deviceNodeRule_data()
{
    QTest::addColumn<QString>("com");
    QTest::addColumn<bool>("accepted");
    // The DeviceNode rule takes these names exactly as given. Changed case, paths, dots,
    // whitespace and other device names are refused, as are bare tty and tty1.
    QTest::newRow("ttyS0") << "ttyS0" << true;
    QTest::newRow("ttyUSB0") << "ttyUSB0" << true;
    QTest::newRow("ttyACM12") << "ttyACM12" << true;
    QTest::newRow("ttyAMA0") << "ttyAMA0" << true;
    QTest::newRow("rfcomm0") << "rfcomm0" << true;
    QTest::newRow("case kept, not upper-cased") << "TTYUSB0" << false;
    QTest::newRow("full path") << "/dev/ttyS0" << false;
    QTest::newRow("parent folder") << "../ttyS0" << false;
    QTest::newRow("path after name") << "ttyS0/../sda" << false;
    QTest::newRow("dot in name") << "tty.S0" << false;
    QTest::newRow("pseudo-terminal") << "pts/3" << false;
    QTest::newRow("controlling terminal") << "tty" << false;
    QTest::newRow("virtual console") << "tty1" << false;
    QTest::newRow("no number") << "ttyS" << false;
    QTest::newRow("four digits") << "ttyS1000" << false;
    QTest::newRow("other device") << "sda" << false;
    QTest::newRow("null device") << "null" << false;
    QTest::newRow("windows name") << "COM3" << false;
    QTest::newRow("trailing newline") << "ttyS0\n" << false;
    QTest::newRow("trailing space") << "ttyS0 " << false;
    QTest::newRow("empty") << "" << false;
}

void TestPortName::deviceNodeRule()
{
    QFETCH(QString, com);
    QFETCH(bool, accepted);
    // An accepted device node comes back unchanged, never upper-cased.
    QCOMPARE(acceptedPortName(com, PortNameRule::DeviceNode), accepted ? com : QString());
}

void TestPortName::location()
{
    QCOMPARE(portLocation("COM7", PortNameRule::ComNumber), QString("COM7"));
    // The default folder is /dev, so this check must run before any change.
    QCOMPARE(portDeviceFolder(), QString("/dev"));
    QCOMPARE(portLocation("ttyUSB0", PortNameRule::DeviceNode), QString("/dev/ttyUSB0"));
    // The folder is shared by the whole process, so it is set back to /dev for any later code.
    setPortDeviceFolder("/tmp/ptys");
    QCOMPARE(portLocation("ttyQa0", PortNameRule::DeviceNode), QString("/tmp/ptys/ttyQa0"));
    setPortDeviceFolder("/dev");
#ifdef Q_OS_WIN
    // The native rule depends only on the platform the test was built for.
    QCOMPARE(nativePortNameRule(), PortNameRule::ComNumber);
#else
    QCOMPARE(nativePortNameRule(), PortNameRule::DeviceNode);
#endif
}

QTEST_GUILESS_MAIN(TestPortName)
#include "tst_portname.moc"

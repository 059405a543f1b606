// The application as a person uses it over the serial link: its own
// executable on a virtual display, its first serial port a pseudo-terminal
// whose far end the test plays as the device. The port is opened, a scene
// sent and read back by pointer clicks at the places the window's layout
// fixes; what the device receives is checked against the frames that the
// protocol functions predict.
#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "appprocess.h"
#include "commandframe.h"
#include "desktop.h"
#include "devicecommands.h"
#include "fakedevice.h"
#include "fakeserialdevice.h"
#include "pixels.h"
#include "windowconversion.h"
#include "windowlayout.h"

using namespace WindowLayout;

namespace {

// The network fake device's memory and answers, fed from the serial line:
// it is never bound to a socket.
class SerialAnswers : public FakeDevice
{
public:
    SerialAnswers() : FakeDevice(QStringLiteral("127.0.0.1")) {}
    QList<QByteArray> answer(const QByteArray &frame) { return commandReply(frame, 1); }
};

// Length of the command frame at the start of bytes: -1 while too few bytes
// have come to tell, 0 when they begin no frame.
int frameLength(const QByteArray &bytes)
{
    if (bytes.size() < 2)
        return -1;
    if (quint8(bytes[0]) != 0x55)
        return 0;
    switch (quint8(bytes[1])) {
    case 0xa6: case 0xa7: case 0xa9:
        return 6;
    case 0xa8: case 0xaa: case 0xab: case 0xac: case 0xff:
        return 5;
    case 0xa5:
        // 4 or 9 windows: the length whose sequence number and CRC hold.
        for (int n : {78, 168}) {
            if (bytes.size() < n)
                return -1;
            if (FakeDevice::frameSeq(bytes.left(n)) >= 0)
                return n;
        }
        return 0;
    default:
        return 0;
    }
}

} // namespace

class TstE2eSerial : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void openPort();
    void setSendsTheScene();
    void readBringsTheSceneBack();

private:
    void onBytes();
    bool waitForFrames(const QString &codePrefix, int count, int timeoutMs);
    QStringList frames(const QString &codePrefix) const;
    QImage shot(const QString &name);
    QImage waitForShot(const QString &name, const std::function<bool(const QImage &)> &test, int timeoutMs = 10000);

    Desktop desk;
    AppProcess app;
    FakeSerialDevice line;
    SerialAnswers device;
    QByteArray pending;
    QStringList received;
    // When each frame of received arrived, in ms on the line's clock.
    QList<qint64> receivedAt;
    QTemporaryDir work;
    QString node;
};

void TstE2eSerial::initTestCase()
{
    QVERIFY(work.isValid());
    QDir().mkpath(QStringLiteral(SHOT_DIR));
    // The application offers the ports the system lists; a pseudo-terminal
    // is never listed. So in a mount namespace of the application's own, the
    // first listed port's node is the pseudo-terminal instead.
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    if (ports.isEmpty())
        QSKIP("the system lists no serial port whose node could stand for the pseudo-terminal");
    node = ports.first().systemLocation();
    QVERIFY2(node.startsWith(QStringLiteral("/dev/")), qPrintable(node));

    QVERIFY(line.start());
    connect(&line, &FakeSerialDevice::bytesReceived, this, &TstE2eSerial::onBytes);
    const QString pty = QFileInfo(QDir(line.folder()).filePath(line.hostName())).canonicalFilePath();
    QVERIFY(!pty.isEmpty());

    QVERIFY2(desk.start(), "no virtual display");
    app.setDisplay(desk.display());
    app.setWorkingDirectory(work.path());
    QVERIFY(app.start(QStringLiteral("unshare"),
                      {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                       QStringLiteral("sh"), QStringLiteral("-c"),
                       QStringLiteral("mount --bind \"$1\" \"$2\" && exec \"$3\""), QStringLiteral("sh"), pty,
                       node, QStringLiteral(APP_EXECUTABLE)}));
    QVERIFY2(desk.waitForWindow(QStringLiteral("Quorbalent Control Software(V0109)")), qPrintable(app.allText()));
    QVERIFY2(app.waitForLine(QRegularExpression(QStringLiteral(": init$")), 15000), qPrintable(app.allText()));
    QVERIFY2(desk.waitForDrawn(controlColumn()), "the window was never drawn");
}

QImage TstE2eSerial::waitForShot(const QString &name, const std::function<bool(const QImage &)> &test,
                                 int timeoutMs)
{
    return desk.waitForShot(test, timeoutMs, QStringLiteral(SHOT_DIR "/%1.png").arg(name));
}

void TstE2eSerial::cleanupTestCase()
{
    shot(QStringLiteral("serial-end"));
    app.stop();
    line.stop();
    desk.stop();
}

QImage TstE2eSerial::shot(const QString &name)
{
    return desk.grab(QStringLiteral(SHOT_DIR "/%1.png").arg(name));
}

void TstE2eSerial::onBytes()
{
    const QList<FakeSerialDevice::Chunk> chunks = line.chunks();
    const qint64 at = chunks.isEmpty() ? line.elapsedMs() : chunks.first().atMs;
    pending += line.received();
    line.clearReceived();
    for (;;) {
        const int n = frameLength(pending);
        if (n < 0)
            return;
        if (n == 0) {
            // Not a frame start: skip to the next header byte.
            const int next = pending.indexOf(char(0x55), 1);
            pending = next < 0 ? QByteArray() : pending.mid(next);
            continue;
        }
        const QByteArray frame = pending.left(n);
        pending.remove(0, n);
        received << QString::fromLatin1(frame.toHex());
        receivedAt << at;
        for (const QByteArray &reply : device.answer(frame))
            line.write(reply);
    }
}

QStringList TstE2eSerial::frames(const QString &codePrefix) const
{
    QStringList got;
    for (const QString &f : received) {
        if (f.startsWith(codePrefix))
            got << f;
    }
    return got;
}

bool TstE2eSerial::waitForFrames(const QString &codePrefix, int count, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        if (frames(codePrefix).size() >= count)
            return true;
        QTest::qWait(50);
    }
    return false;
}

void TstE2eSerial::openPort()
{
    // The port button shows with the serial tab.
    const QRect portArea(portButton() - QPoint(20, 6), QSize(40, 12));
    const QImage networkSide = shot(QStringLiteral("serial-network-tab"));
    QVERIFY(desk.click(rs232Tab()));
    QVERIFY2(!desk.waitForChange(networkSide, portArea, 10000, QStringLiteral(SHOT_DIR "/serial-tab.png")).isNull(),
             "the serial tab did not show");
    QVERIFY(desk.click(portButton()));
    // An open port holds its lock file for as long as it is open.
    const QString lock = QStringLiteral("/var/lock/LCK..") + QFileInfo(node).fileName();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lock), 3000);
    shot(QStringLiteral("serial-open"));
}

void TstE2eSerial::setSendsTheScene()
{
    // Scene 1 (choosing it shows its layout so far), then the 2 x 2 preset.
    QVERIFY(desk.click(sceneButton(1)));
    QVERIFY(desk.click(presetButton(4)));
    QVERIFY(desk.click(setButton()));

    const QString coord = QStringLiteral("4,4,333,198,337,4,333,198,4,202,333,198,337,202,333,198,3,674,404");
    const QString command = storeScenceCommand4ch(coordsToHex4ch(674, 404, coord, 0), 1);
    QVERIFY2(waitForFrames(QStringLiteral("55a5"), 1, 3000), "the device got no scene");
    // The serial link's first frame, written once.
    QCOMPARE(frames(QStringLiteral("55a5")), QStringList{commandFrame(command, 1)});
    // For a person to look at once the set has ended; not compared.
    waitForShot(QStringLiteral("serial-set"), [](const QImage &img) {
        return Pixels::contains(img, playLabelArea(), Pixels::dark);
    }, 10000);
}

void TstE2eSerial::readBringsTheSceneBack()
{
    QVERIFY(desk.click(presetButton(0)));
    QVERIFY(!waitForShot(QStringLiteral("serial-before-read"), [](const QImage &i) {
        return Pixels::isChannel(i, layoutArea().center() + QPoint(166, -99), 1);
    }).isNull());

    QVERIFY(desk.click(readButton()));
    QVERIFY2(waitForFrames(QStringLiteral("55a6"), 4, 9000), qPrintable(received.join(QLatin1Char(' '))));
    const QStringList reads = frames(QStringLiteral("55a6"));
    QCOMPARE(reads.size(), 4);
    for (int scene = 1; scene <= 4; ++scene)
        QCOMPARE(reads.at(scene - 1), commandFrame(readBackCommand(scene), 1 + scene));
    // The batch read's steps are 1500 ms apart, and so are its requests on the line.
    QList<qint64> at;
    for (int i = 0; i < received.size(); ++i) {
        if (received.at(i).startsWith(QLatin1String("55a6")))
            at << receivedAt.at(i);
    }
    QString gaps;
    bool onTime = true;
    for (int i = 1; i < at.size(); ++i) {
        gaps += QStringLiteral(" %1").arg(at.at(i) - at.at(i - 1));
        onTime = onTime && qAbs(at.at(i) - at.at(i - 1) - 1500) <= 75;
    }
    qInfo("read-back requests apart (ms):%s", qPrintable(gaps));
    QVERIFY2(onTime, qPrintable(QStringLiteral("gaps") + gaps));

    // Scene 1 chosen once the batch has ended.
    QVERIFY2(!waitForShot(QStringLiteral("serial-read-done"), [](const QImage &img) {
        return Pixels::contains(img, playLabelArea(), Pixels::dark);
    }, 10000).isNull(), "the read-back did not end");
    QVERIFY(desk.click(sceneButton(1)));
    const QPoint c = layoutArea().center();
    const QImage after = waitForShot(QStringLiteral("serial-read"), [c](const QImage &i) {
        return Pixels::isChannel(i, c + QPoint(166, -99), 2);
    });
    QVERIFY2(!after.isNull(), "scene 1 does not show the split read back");
    QVERIFY(Pixels::isChannel(after, c + QPoint(-166, -99), 1));
    QVERIFY(Pixels::isChannel(after, c + QPoint(166, -99), 2));
    QVERIFY(Pixels::isChannel(after, c + QPoint(-166, 99), 3));
    QVERIFY(Pixels::isChannel(after, c + QPoint(166, 99), 4));
}

QTEST_GUILESS_MAIN(TstE2eSerial)
#include "tst_e2e_serial.moc"

// The application as a person uses it, over the network: its own executable
// on a virtual display, in a host namespace joined by a veth pair to a
// device namespace with two fake devices, driven by pointer clicks at the
// places the window's layout fixes. What the devices receive is checked
// against the frames that the protocol functions predict for the layout on
// the preview.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include "appprocess.h"
#include "commandframe.h"
#include "desktop.h"
#include "fakedeviceprocess.h"
#include "devicecommands.h"
#include "pixels.h"
#include "windowconversion.h"
#include "windowlayout.h"

using namespace WindowLayout;

namespace {

const QString searchRequestHex = QStringLiteral("30313233343536373839").repeated(4);

struct Received {
    qint64 atMs;
    QString ip;
    int port;
    QString hex;
};

// The first copy of each request, in the order they came.
QList<Received> firstCopies(const QList<Received> &frames)
{
    QList<Received> first;
    QStringList seen;
    for (const Received &r : frames) {
        if (!seen.contains(r.hex)) {
            seen << r.hex;
            first << r;
        }
    }
    return first;
}

// The batch read's steps are 1500 ms apart, and so are its requests on the
// device's side.
bool stepsKeepTime(const QList<Received> &requests, QString *gaps)
{
    bool ok = true;
    for (int i = 1; i < requests.size(); ++i) {
        const qint64 gap = requests.at(i).atMs - requests.at(i - 1).atMs;
        *gaps += QStringLiteral(" %1").arg(gap);
        ok = ok && qAbs(gap - 1500) <= 75;
    }
    return ok;
}

} // namespace

class TstE2eNetwork : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void searchAddsBothDevices();
    void setSendsTheSceneToBothRows();
    void readBringsTheSceneBack();
    void readAnsweredOnlyAtSecondCopy();

private:
    QList<Received> received(const QString &ip, int port, const QString &codePrefix = QString()) const;
    bool waitForFrames(const QString &ip, int port, const QString &codePrefix, int count, int timeoutMs);
    QImage shot(const QString &name);
    QImage waitForShot(const QString &name, const std::function<bool(const QImage &)> &test, int timeoutMs = 10000);
    // Waits until the window is idle again: the switching label dark.
    bool waitForIdle(const QString &name, int timeoutMs = 10000);
    static QString deviceIp(int i) { return FakeDeviceProcess::deviceAddress(i); }

    Desktop desk;
    AppProcess app;
    FakeDeviceProcess devices;
    QTemporaryDir work;
    QString recordFile;
    QString hostIp;
    QString readDevice;
};

void TstE2eNetwork::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("QUOR_DEVNS"))
        QFAIL("run through netns-pair: no device namespace");
    hostIp = qEnvironmentVariable("QUOR_HOST_IP");
    QVERIFY(work.isValid());
    QDir().mkpath(QStringLiteral(SHOT_DIR));

    recordFile = work.filePath(QStringLiteral("devices.rec"));
    QVERIFY2(devices.start(QStringLiteral(FAKEDEVICE_PROGRAM), 2, recordFile), "the fake devices did not come up");

    QVERIFY2(desk.start(), "no virtual display");
    QDir appWork(work.path());
    appWork.mkdir(QStringLiteral("app"));
    app.setDisplay(desk.display());
    app.setWorkingDirectory(work.filePath(QStringLiteral("app")));
    QVERIFY(app.start(QStringLiteral(APP_EXECUTABLE)));
    QVERIFY2(desk.waitForWindow(QStringLiteral("Quorbalent Control Software(V0109)")), "no window");
    // The interface has been created once the start-up writes "init".
    QVERIFY2(app.waitForLine(QRegularExpression(QStringLiteral(": init$")), 15000), qPrintable(app.allText()));
    QVERIFY2(desk.waitForDrawn(controlColumn()), "the window was never drawn");
}

QImage TstE2eNetwork::waitForShot(const QString &name, const std::function<bool(const QImage &)> &test,
                                  int timeoutMs)
{
    return desk.waitForShot(test, timeoutMs, QStringLiteral(SHOT_DIR "/%1.png").arg(name));
}

bool TstE2eNetwork::waitForIdle(const QString &name, int timeoutMs)
{
    return !waitForShot(name, [](const QImage &img) {
        return Pixels::contains(img, playLabelArea(), Pixels::dark);
    }, timeoutMs).isNull();
}

void TstE2eNetwork::cleanupTestCase()
{
    // For a person to look at; not compared.
    shot(QStringLiteral("network-end"));
    app.stop();
    devices.stop();
    desk.stop();
}

QImage TstE2eNetwork::shot(const QString &name)
{
    return desk.grab(QStringLiteral(SHOT_DIR "/%1.png").arg(name));
}

QList<Received> TstE2eNetwork::received(const QString &ip, int port, const QString &codePrefix) const
{
    QList<Received> got;
    QFile f(recordFile);
    if (!f.open(QIODevice::ReadOnly))
        return got;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> p = line.split(' ');
        if (p.size() != 4)
            continue;
        Received r{p[0].toLongLong(), QString::fromLatin1(p[1]), p[2].toInt(), QString::fromLatin1(p[3])};
        if (r.ip == ip && r.port == port && r.hex.startsWith(codePrefix))
            got << r;
    }
    return got;
}

bool TstE2eNetwork::waitForFrames(const QString &ip, int port, const QString &codePrefix, int count,
                                  int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        if (received(ip, port, codePrefix).size() >= count)
            return true;
        QTest::qWait(50);
    }
    return false;
}

void TstE2eNetwork::searchAddsBothDevices()
{
    // The only adapter in the host namespace is the veth end: choose it.
    QVERIFY(desk.click(networkTab()));
    // The list opens below the box and closes again once an entry is chosen.
    const QRect entry(adapterEntry(0) - QPoint(30, 6), QSize(60, 12));
    const QImage closed = shot(QStringLiteral("network-adapters-closed"));
    QVERIFY(desk.click(adapterCombo()));
    QVERIFY2(!desk.waitForChange(closed, entry, 10000, QStringLiteral(SHOT_DIR "/network-adapters.png")).isNull(),
             "the adapter list did not open");
    QVERIFY(desk.click(adapterEntry(0)));
    QVERIFY2(!waitForShot(QStringLiteral("network-adapter"), [&](const QImage &i) {
        return Desktop::sameArea(i, closed, entry);
    }).isNull(), "the adapter list did not close");

    QElapsedTimer sinceSearch;
    sinceSearch.start();
    QVERIFY(desk.click(searchButton()));
    for (int i = 0; i < 2; ++i) {
        QVERIFY2(waitForFrames(deviceIp(i), 1500, searchRequestHex, 1, 3000),
                 qPrintable(QStringLiteral("device %1 saw no search request").arg(deviceIp(i))));
        for (const Received &r : received(deviceIp(i), 1500, QStringLiteral("3031")))
            QCOMPARE(r.hex, searchRequestHex);
    }
    // The search lasts 840 ms; the rows are there once it has ended.
    const QImage img = waitForShot(QStringLiteral("network-search"), [](const QImage &i) {
        return Pixels::contains(i, rowState(0), Pixels::standbyLamp) && Pixels::contains(i, rowState(1), Pixels::standbyLamp);
    }, 5000);
    qInfo("rows shown %lld ms after the search's click", sinceSearch.elapsed());
    QVERIFY2(!img.isNull(), "the rows never showed");
    for (int row = 0; row < 2; ++row) {
        QVERIFY2(Pixels::contains(img, rowState(row), Pixels::standbyLamp),
                 qPrintable(QStringLiteral("row %1 shows no \"Standby\" lamp").arg(row)));
    }
}

void TstE2eNetwork::setSendsTheSceneToBothRows()
{
    // Scene 1 (choosing it shows its layout so far), then the 2 x 2 preset
    // on the 674 x 404 preview.
    QVERIFY(desk.click(sceneButton(1)));
    QVERIFY(desk.click(presetButton(4)));
    QVERIFY(desk.click(rowCheck(0)));
    QVERIFY(desk.click(rowCheck(1)));
    QVERIFY(desk.click(setButton()));

    const QString coord = QStringLiteral("4,4,333,198,337,4,333,198,4,202,333,198,337,202,333,198,3,674,404");
    const QString command = storeScenceCommand4ch(coordsToHex4ch(674, 404, coord, 0), 1);
    // One frame per row, in table order: the network side's first two numbers.
    QStringList expected{commandFrame(command, 1), commandFrame(command, 2)};
    for (int i = 0; i < 2; ++i) {
        QVERIFY2(waitForFrames(deviceIp(i), 8234, QStringLiteral("55a5"), 1, 3000),
                 qPrintable(QStringLiteral("device %1 got no scene").arg(deviceIp(i))));
        const QList<Received> frames = received(deviceIp(i), 8234, QStringLiteral("55a5"));
        // A device acknowledges the first send, so no copy follows.
        QCOMPARE(frames.size(), 1);
        QVERIFY2(expected.removeOne(frames.first().hex), qPrintable(frames.first().hex));
    }
    // The first row's preparation told the devices their configuration.
    const QList<Received> config = received(deviceIp(0), 1500);
    bool sawConfig = false;
    for (const Received &r : config)
        sawConfig = sawConfig || (r.hex.size() == 80 && r.hex != searchRequestHex);
    QVERIFY(sawConfig);

    const QImage img = waitForShot(QStringLiteral("network-set"), [](const QImage &i) {
        return Pixels::contains(i, rowState(0), Pixels::succeedLamp) && Pixels::contains(i, rowState(1), Pixels::succeedLamp);
    });
    QVERIFY2(!img.isNull(), "the rows never showed \"Succeed\"");
    for (int row = 0; row < 2; ++row) {
        QVERIFY2(Pixels::contains(img, rowState(row), Pixels::succeedLamp),
                 qPrintable(QStringLiteral("row %1 does not show \"Succeed\"").arg(row)));
    }
}

void TstE2eNetwork::readBringsTheSceneBack()
{
    // Another layout on the preview, so the read-back must replace it; the
    // presets take clicks once the set has ended.
    QVERIFY2(waitForIdle(QStringLiteral("network-set-done")), "the set did not end");
    QVERIFY(desk.click(presetButton(0)));
    QVERIFY(desk.click(rowCheck(1)));   // only the first row stays selected
    const QImage before = waitForShot(QStringLiteral("network-before-read"), [](const QImage &i) {
        return Pixels::isChannel(i, layoutArea().center() + QPoint(166, -99), 1);
    });
    QVERIFY(!before.isNull());

    QVERIFY(desk.click(readButton()));
    // Four scenes, 1500 ms apart; the row's device answers each.
    const QStringList devs{deviceIp(0), deviceIp(1)};
    readDevice.clear();
    QElapsedTimer t;
    t.start();
    while (readDevice.isEmpty() && t.elapsed() < 3000) {
        for (const QString &ip : devs) {
            if (!received(ip, 8234, QStringLiteral("55a6")).isEmpty())
                readDevice = ip;
        }
        QTest::qWait(50);
    }
    QVERIFY2(!readDevice.isEmpty(), "no read-back request");
    QVERIFY(waitForFrames(readDevice, 8234, QStringLiteral("55a6"), 4, 8000));
    const QList<Received> reads = received(readDevice, 8234, QStringLiteral("55a6"));
    QCOMPARE(reads.size(), 4);
    for (int scene = 1; scene <= 4; ++scene)
        QCOMPARE(reads.at(scene - 1).hex, commandFrame(readBackCommand(scene), 2 + scene));
    QString gaps;
    const bool onTime = stepsKeepTime(reads, &gaps);
    qInfo("read-back requests apart (ms):%s", qPrintable(gaps));
    QVERIFY2(onTime, qPrintable(QStringLiteral("gaps") + gaps));
    for (const QString &ip : devs) {
        if (ip != readDevice)
            QVERIFY(received(ip, 8234, QStringLiteral("55a6")).isEmpty());
    }

    // Scene 1 chosen once the batch has ended.
    QVERIFY2(waitForIdle(QStringLiteral("network-read-done")), "the read-back did not end");
    QVERIFY(desk.click(sceneButton(1)));
    const QPoint c = layoutArea().center();
    const QImage after = waitForShot(QStringLiteral("network-read"), [c](const QImage &i) {
        return Pixels::isChannel(i, c + QPoint(166, -99), 2);
    });
    QVERIFY2(!after.isNull(), "scene 1 does not show the split read back");
    // The 2 x 2 split is back: channel n in quadrant n.
    QVERIFY(Pixels::isChannel(after, c + QPoint(-166, -99), 1));
    QVERIFY(Pixels::isChannel(after, c + QPoint(166, -99), 2));
    QVERIFY(Pixels::isChannel(after, c + QPoint(-166, 99), 3));
    QVERIFY(Pixels::isChannel(after, c + QPoint(166, 99), 4));
    QVERIFY(Pixels::contains(after, rowState(0), Pixels::succeedLamp));
}

void TstE2eNetwork::readAnsweredOnlyAtSecondCopy()
{
    QVERIFY2(!readDevice.isEmpty(), "no device was read");
    // From now on the device answers only a request's second copy, 300 ms
    // after the first: the next step must not have come by then.
    QVERIFY(devices.setMode(readDevice == deviceIp(0) ? 0 : 1, QStringLiteral("AcknowledgeNth"), 2));
    const int before = received(readDevice, 8234, QStringLiteral("55a6")).size();
    QVERIFY(desk.click(presetButton(0)));
    QVERIFY(!waitForShot(QStringLiteral("network-before-second-copy-read"), [](const QImage &i) {
        return Pixels::isChannel(i, layoutArea().center() + QPoint(166, -99), 1);
    }).isNull());

    QVERIFY(desk.click(readButton()));
    QVERIFY(waitForFrames(readDevice, 8234, QStringLiteral("55a6"), before + 8, 9000));
    // Let a third copy or a fifth request show if one came.
    QTest::qWait(1000);
    const QList<Received> reads = received(readDevice, 8234, QStringLiteral("55a6")).mid(before);
    QCOMPARE(reads.size(), 8);
    const QList<Received> requests = firstCopies(reads);
    QCOMPARE(requests.size(), 4);
    for (int scene = 1; scene <= 4; ++scene) {
        const QString hex = requests.at(scene - 1).hex;
        QCOMPARE(hex.mid(2, 4), readBackCommand(scene));
        int copies = 0;
        for (const Received &r : reads)
            copies += r.hex == hex ? 1 : 0;
        QCOMPARE(copies, 2);
    }
    QString gaps;
    const bool onTime = stepsKeepTime(requests, &gaps);
    qInfo("read-back requests apart (ms), answered at the second copy:%s", qPrintable(gaps));
    QVERIFY2(onTime, qPrintable(QStringLiteral("gaps") + gaps));

    // All four scenes came back: the row shows it and scene 1 is the 2 x 2 split.
    QVERIFY2(waitForIdle(QStringLiteral("network-read-second-copy-done")), "the read-back did not end");
    QVERIFY(desk.click(sceneButton(1)));
    const QPoint c = layoutArea().center();
    const QImage after = waitForShot(QStringLiteral("network-read-second-copy"), [c](const QImage &i) {
        return Pixels::isChannel(i, c + QPoint(166, -99), 2);
    });
    QVERIFY2(!after.isNull(), "scene 1 does not show the split read back");
    QVERIFY(Pixels::isChannel(after, c + QPoint(-166, -99), 1));
    QVERIFY(Pixels::isChannel(after, c + QPoint(166, -99), 2));
    QVERIFY(Pixels::contains(after, rowState(0), Pixels::succeedLamp));
    QVERIFY(devices.setMode(readDevice == deviceIp(0) ? 0 : 1, QStringLiteral("Acknowledge")));
}

QTEST_GUILESS_MAIN(TstE2eNetwork)
#include "tst_e2e_network.moc"

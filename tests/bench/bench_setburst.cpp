// The "Set" of one scene to 200 devices, pressed in the window: how long
// until every row is marked, and the longest pause between two frames of the
// window meanwhile. Runs in a host namespace joined to a device namespace
// that carries 200 fake devices. Prints its figures; fails only when they
// cannot be measured (no window, devices or replies missing).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include "appprocess.h"
#include "desktop.h"
#include "fakedeviceprocess.h"
#include "sqlitedb.h"
#include "windowlayout.h"

namespace {

QTextStream out(stdout);

int fail(const QString &why)
{
    out << "FAIL: " << why << Qt::endl;
    return 1;
}

// The device table the application starts with: the 200 devices, named and
// addressed as a search would have stored them.
bool storeDevices(const QString &folder, quint32 first, int count)
{
    const QString old = QDir::currentPath();
    QDir::setCurrent(folder);
    bool ok;
    {
        SqliteDb db;
        ok = db.connectDb() && db.createDbTable();
        for (int i = 0; ok && i < count; ++i) {
            const quint32 a = first + quint32(i);
            const QString mac = QStringLiteral("0200%1").arg(a, 8, 16, QLatin1Char('0'));
            ok = db.insertDb(QStringLiteral("Dev%1").arg(i + 1), QHostAddress(a).toString(), mac,
                             QStringLiteral("8234"), QString(), QString(), QString());
        }
    }
    QDir::setCurrent(old);
    return ok;
}

// Devices that got the scene, and scene frames received in all (each device
// acknowledges at once, so a second copy means the first reply was missed).
int countScenes(const QString &recordFile, int *frames)
{
    QFile f(recordFile);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    QSet<QByteArray> devices;
    *frames = 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> p = line.split(' ');
        if (p.size() == 4 && p[2] == "8234" && p[3].startsWith("55a5")) {
            devices.insert(p[1]);
            ++*frames;
        }
    }
    return devices.size();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication a(argc, argv);
    const int count = qEnvironmentVariableIntValue("QUOR_DEV_COUNT");
    const quint32 first = QHostAddress(qEnvironmentVariable("QUOR_DEV_FIRST_IP")).toIPv4Address();
    if (qEnvironmentVariableIsEmpty("QUOR_DEVNS") || count < 1 || first == 0)
        return fail(QStringLiteral("run through netns-pair --devices 200"));

    QTemporaryDir work;
    const QString record = work.filePath(QStringLiteral("devices.rec"));
    FakeDeviceProcess devices;
    if (!devices.start(QStringLiteral(FAKEDEVICE_PROGRAM), count, record))
        return fail(QStringLiteral("the fake devices did not come up"));

    const QString appDir = work.filePath(QStringLiteral("app"));
    QDir().mkpath(appDir);
    if (!storeDevices(appDir, first, count))
        return fail(QStringLiteral("cannot store the devices"));

    Desktop desk;
    if (!desk.start())
        return fail(QStringLiteral("no virtual display"));
    AppProcess app;
    app.setDisplay(desk.display());
    app.setWorkingDirectory(appDir);
    app.logFrames();
    if (!app.start(QStringLiteral(APP_EXECUTABLE))
        || !desk.waitForWindow(QStringLiteral("Quorbalent Control Software(V0109)"))
        || !app.waitForLine(QRegularExpression(QStringLiteral(": init$")), 15000))
        return fail(QStringLiteral("the application did not start"));
    QThread::msleep(1500);   // the adapter bound, the first refreshes done

    // Every row through the header's box, then "Set".
    desk.click(WindowLayout::tableHeaderCheck());
    QThread::msleep(300);
    desk.moveTo(WindowLayout::setButton());
    QThread::msleep(100);
    const int fromLine = app.lineCount();
    const qint64 pressedBefore = AppProcess::nowMs();
    desk.run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});

    // The reply that completes the count ends the command; every row is
    // marked by then.
    AppProcess::Line done;
    const bool completed = app.waitForLine(QRegularExpression(QStringLiteral("udp gSetScenseFlag")), 10000,
                                           &done, fromLine);
    QThread::msleep(300);
    QDir().mkpath(QStringLiteral(SHOT_DIR));
    desk.grab(QStringLiteral(SHOT_DIR "/setburst.png"));
    app.stop();
    devices.stop();

    int sceneFrames = 0;
    const int reached = countScenes(record, &sceneFrames);
    int missed = 0;
    for (const AppProcess::Line &l : app.lines()) {
        if (l.text.startsWith(QStringLiteral("miss row:")))
            ++missed;
    }
    if (!completed)
        return fail(QStringLiteral("the command did not complete; %1 devices got the scene").arg(reached));

    // Frames shown on the GUI thread between the press and the completion.
    const QRegularExpression frame(QStringLiteral("^qt\\.scenegraph\\.time\\.renderloop: (Frame prepared|.*frame rendered)"));
    QList<qint64> frameTimes;
    for (const AppProcess::Line &l : app.lines()) {
        if (l.atMs >= pressedBefore && l.atMs <= done.atMs
            && frame.match(l.category + QStringLiteral(": ") + l.text).hasMatch())
            frameTimes << l.atMs;
    }
    qint64 longest = 0, longestEnd = 0;
    int over40 = 0;
    qint64 previous = pressedBefore;
    frameTimes << done.atMs;
    for (qint64 t : qAsConst(frameTimes)) {
        if (t - previous > longest) {
            longest = t - previous;
            longestEnd = t;
        }
        if (t - previous > 40)
            ++over40;
        previous = t;
    }
    frameTimes.removeLast();

    out << QStringLiteral("Set to %1 devices: %2 devices got the scene (%3 frames), %4 rows missed, every row marked %5 ms after the press (target: every device one frame, every row within 1000 ms)")
               .arg(count).arg(reached).arg(sceneFrames).arg(missed).arg(done.atMs - pressedBefore)
        << Qt::endl;
    out << QStringLiteral("Set to %1 devices: %2 frames meanwhile, longest pause between frames %3 ms (ending %4 ms after the press; target at most 40 ms), %5 pauses over 40 ms")
               .arg(count).arg(frameTimes.size()).arg(longest).arg(longestEnd - pressedBefore).arg(over40)
        << Qt::endl;
    return reached == count ? 0 : 1;
}

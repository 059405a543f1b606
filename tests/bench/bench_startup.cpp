// Start-up, memory and idle figures of the application, each beside those of
// a bare Qt Quick window of the same size measured in the same run. Prints
// the figures; fails only when a figure cannot be measured.
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>

#include "appprocess.h"
#include "desktop.h"

namespace {

QTextStream out(stdout);

// The render loop's line for a frame that has been rendered and shown: the
// threaded loop logs "Frame prepared" on the GUI thread once the first
// exposed frame is on screen, the basic loop "frame rendered".
const QRegularExpression firstFrame(
    QStringLiteral("^qt\\.scenegraph\\.time\\.renderloop: (Frame prepared|.*frame rendered)"));

struct Run {
    qint64 firstFrameMs = -1;
    qint64 residentKiB = -1;
};

const QString appTitle = QStringLiteral("Quorbalent Control Software(V0109)");
const QString bareTitle = QStringLiteral("Bare Qt Quick window");

// Start-up to the first frame; or, for the memory, the resident set once the
// window is shown and start-up has settled.
Run startOnce(Desktop &desk, const QString &program, bool keepForMemory,
              const QString &backend = QString())
{
    Run r;
    QTemporaryDir work;
    AppProcess app;
    if (!backend.isEmpty())
        app.setEnv(QStringLiteral("QT_QUICK_BACKEND"), backend);
    app.setDisplay(desk.display());
    app.setWorkingDirectory(work.path());
    app.logFrames();
    if (!app.start(program))
        return r;
    if (keepForMemory) {
        if (desk.waitForWindow(program == QStringLiteral(APP_EXECUTABLE) ? appTitle : bareTitle)) {
            // The first list refreshes have run by then.
            QThread::msleep(3000);
            r.residentKiB = app.residentKiB();
        }
    } else {
        AppProcess::Line line;
        if (app.waitForLine(firstFrame, 20000, &line))
            r.firstFrameMs = line.atMs - app.startedAtMs();
    }
    app.stop();
    return r;
}

qint64 median(QList<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? -1 : v.at(v.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication a(argc, argv);
    const QString appExe = QStringLiteral(APP_EXECUTABLE);
    const QString bareExe = QStringLiteral(BARE_EXECUTABLE);

    Desktop desk;
    if (!desk.start()) {
        out << "FAIL: no virtual display" << Qt::endl;
        return 1;
    }

    const int rounds = qEnvironmentVariableIntValue("QUOR_STARTUP_ROUNDS") > 0
            ? qEnvironmentVariableIntValue("QUOR_STARTUP_ROUNDS") : 11;

    // One start of each first, so both meet warm file caches.
    startOnce(desk, appExe, false);
    startOnce(desk, bareExe, false);

    QList<qint64> appMs, bareMs;
    for (int i = 0; i < rounds; ++i) {
        const Run ra = startOnce(desk, appExe, false);
        const Run rb = startOnce(desk, bareExe, false);
        if (ra.firstFrameMs < 0 || rb.firstFrameMs < 0) {
            out << "FAIL: no first frame seen (application " << ra.firstFrameMs << ", bare " << rb.firstFrameMs
                << ")" << Qt::endl;
            return 1;
        }
        appMs << ra.firstFrameMs;
        bareMs << rb.firstFrameMs;
    }
    const qint64 am = median(appMs), bm = median(bareMs);
    auto join = [](const QList<qint64> &v) {
        QStringList s;
        for (qint64 x : v)
            s << QString::number(x);
        return s.join(QLatin1Char(' '));
    };
    out << "start-up to first frame, ms (" << rounds << " rounds): application [" << join(appMs)
        << "], bare window [" << join(bareMs) << "]" << Qt::endl;
    out << QStringLiteral("start-up to first frame, median: application %1 ms, bare window %2 ms, ratio %3 (target at most 2.0)")
               .arg(am).arg(bm).arg(double(am) / qMax<qint64>(1, bm), 0, 'f', 2)
        << Qt::endl;

    const Run memApp = startOnce(desk, appExe, true);
    const Run memBare = startOnce(desk, bareExe, true);
    if (memApp.residentKiB < 0 || memBare.residentKiB < 0) {
        out << "FAIL: resident memory not measured" << Qt::endl;
        return 1;
    }
    out << QStringLiteral("resident memory after start-up: application %1 MiB, bare window %2 MiB (target below 150 MiB)")
               .arg(memApp.residentKiB / 1024.0, 0, 'f', 1)
               .arg(memBare.residentKiB / 1024.0, 0, 'f', 1)
        << Qt::endl;
    // The same with Qt Quick's software renderer: without the software
    // OpenGL (llvmpipe) of a machine with no graphics card.
    const QString sw = QStringLiteral("software");
    const Run swApp = startOnce(desk, appExe, true, sw);
    const Run swBare = startOnce(desk, bareExe, true, sw);
    if (swApp.residentKiB < 0 || swBare.residentKiB < 0) {
        out << "FAIL: resident memory with the software renderer not measured" << Qt::endl;
        return 1;
    }
    out << QStringLiteral("resident memory after start-up, software renderer: application %1 MiB, bare window %2 MiB")
               .arg(swApp.residentKiB / 1024.0, 0, 'f', 1)
               .arg(swBare.residentKiB / 1024.0, 0, 'f', 1)
        << Qt::endl;

    // Idle: the window shown, nothing done, the 2 s list refresh running.
    int idleSeconds = qEnvironmentVariableIntValue("QUOR_IDLE_SECONDS");
    if (idleSeconds <= 0)
        idleSeconds = qgetenv("CI") == "true" ? 20 : 60;
    QTemporaryDir work;
    AppProcess app;
    app.setDisplay(desk.display());
    app.setWorkingDirectory(work.path());
    if (!app.start(appExe) || !desk.waitForWindow(appTitle)) {
        out << "FAIL: the application did not show its window" << Qt::endl;
        return 1;
    }
    QThread::msleep(3000);
    const qint64 cpu0 = app.cpuMs();
    const QMap<QString, qint64> threads0 = app.threadCpuMs();
    const qint64 t0 = AppProcess::nowMs();
    QThread::msleep(idleSeconds * 1000);
    const qint64 cpu1 = app.cpuMs();
    const QMap<QString, qint64> threads1 = app.threadCpuMs();
    const qint64 t1 = AppProcess::nowMs();
    const bool alive = app.isRunning();
    app.stop();
    if (cpu0 < 0 || cpu1 < 0 || !alive) {
        out << "FAIL: idle CPU time not measured" << Qt::endl;
        return 1;
    }
    out << QStringLiteral("idle CPU over %1 s: %2 ms, %3% of one core (target below 1%)")
               .arg((t1 - t0) / 1000.0, 0, 'f', 1)
               .arg(cpu1 - cpu0)
               .arg(100.0 * (cpu1 - cpu0) / qMax<qint64>(1, t1 - t0), 0, 'f', 3)
        << Qt::endl;
    QStringList busy;
    for (auto it = threads1.cbegin(); it != threads1.cend(); ++it) {
        const qint64 used = it.value() - threads0.value(it.key(), 0);
        if (used > 0)
            busy << QStringLiteral("%1 %2 ms").arg(it.key()).arg(used);
    }
    out << "idle CPU by thread: " << (busy.isEmpty() ? QStringLiteral("none") : busy.join(QStringLiteral(", ")))
        << Qt::endl;
    return 0;
}

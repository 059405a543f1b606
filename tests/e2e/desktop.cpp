/*
 * Runs a private Xvfb display and drives it through xdotool and ImageMagick's import, each run as
 * a short-lived child process. start() has to succeed first, since run() passes m_display as
 * DISPLAY to every helper. Window lookups search visible windows by escaped title, and each input
 * gesture is one xdotool command line. The screenshot waits repeat grab() about every 100 ms,
 * keeping events flowing, until a test on the image passes or the time runs out.
 */
#include "desktop.h"
#include "pixels.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QRect>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

Desktop::Desktop() = default;

Desktop::~Desktop()
{
    stop();
}

bool Desktop::start(const QSize &screen)
{
    if (!m_dir.isValid())
        return false;
    // Xvfb picks a free display itself and writes its number to fd 3, so
    // parallel runs cannot race for one.
    const QString numberFile = m_dir.filePath(QStringLiteral("display"));
    // Example: a 1280 by 800 screen gives "1280x800x24", a 24-bit colour depth.
    const QString geometry = QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height());
    m_xvfb.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Going through sh lets fd 3 be redirected to the file, passed as $0; exec makes Xvfb replace
    // the shell, so terminating m_xvfb reaches Xvfb itself.
    m_xvfb.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("exec Xvfb -displayfd 3 -screen 0 %1 -nolisten tcp -noreset 3>\"$0\" 2>/dev/null")
                      .arg(geometry),
                  numberFile});
    if (!m_xvfb.waitForStarted(5000))
        return false;
    QElapsedTimer t;
    t.start();
    // Gives up early when Xvfb has exited, for example because it could not start a display.
    while (t.elapsed() < 10000 && m_xvfb.state() == QProcess::Running) {
        QFile f(numberFile);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray text = f.readAll();
            // Complete once the line has its end.
            if (text.endsWith('\n')) {
                m_display = QLatin1Char(':') + QString::fromLatin1(text.trimmed());
                // The number is written once the server accepts clients.
                return run(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation")}, 5000);
            }
        }
        QThread::msleep(20);
    }
    return false;
}

void Desktop::stop()
{
    if (m_xvfb.state() != QProcess::NotRunning) {
        m_xvfb.terminate();
        if (!m_xvfb.waitForFinished(3000)) {
            m_xvfb.kill();
            m_xvfb.waitForFinished(3000);
        }
    }
    m_display.clear();
}

bool Desktop::run(const QString &program, const QStringList &args, int timeoutMs, QByteArray *out)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    p.setProcessEnvironment(env);
    // Standard output is kept apart only when the caller wants it; otherwise the helper's error
    // output goes to the test's own.
    p.setProcessChannelMode(out ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return false;
    // A helper that overruns its time is killed and counts as a failure.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(2000);
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    // Success needs a normal exit with code 0, so a crash or a failed xdotool search returns
    // false.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool Desktop::xdotool(const QStringList &args)
{
    return run(QStringLiteral("xdotool"), args);
}

bool Desktop::waitForWindow(const QString &title, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        QByteArray out;
        if (run(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                 QRegularExpression::escape(title)},
                3000, &out)
            && !out.trimmed().isEmpty())
            return true;
        QThread::msleep(50);
    }
    return false;
}

bool Desktop::waitForWindowGone(const QString &title, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        QByteArray out;
        // xdotool search fails when it finds nothing.
        if (!run(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                  QRegularExpression::escape(title)},
                 3000, &out)
            && out.trimmed().isEmpty())
            return true;
        QThread::msleep(50);
    }
    return false;
}

bool Desktop::resizeWindow(const QString &title, const QSize &size)
{
    return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    QRegularExpression::escape(title), QStringLiteral("windowsize"), QStringLiteral("%1"),
                    QString::number(size.width()), QString::number(size.height())});
}

QRect Desktop::windowGeometry(const QString &title)
{
    QByteArray out;
    if (!run(QStringLiteral("xdotool"),
             {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
              QRegularExpression::escape(title), QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
              QStringLiteral("%1")},
             3000, &out))
        return QRect();
    // --shell prints KEY=value lines; without a WIDTH line no window was described and an empty
    // rectangle is returned.
    QMap<QString, int> v;
    for (const QByteArray &line : out.split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            v.insert(QString::fromLatin1(line.left(eq)), line.mid(eq + 1).toInt());
    }
    if (!v.contains(QStringLiteral("WIDTH")))
        return QRect();
    return QRect(v.value(QStringLiteral("X")), v.value(QStringLiteral("Y")), v.value(QStringLiteral("WIDTH")),
                 v.value(QStringLiteral("HEIGHT")));
}

bool Desktop::moveTo(const QPoint &p)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
}

bool Desktop::click(const QPoint &p, int button)
{
    // The 50 ms pause lets the window see the pointer arrive before the button goes down.
    return xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                    QStringLiteral("sleep"), QStringLiteral("0.05"),
                    QStringLiteral("click"), QString::number(button)});
}

bool Desktop::doubleClick(const QPoint &p)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                    QStringLiteral("sleep"), QStringLiteral("0.05"),
                    QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                    QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
}

bool Desktop::drag(const QPoint &from, const QPoint &to, int steps, int stepMs)
{
    QStringList args{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                     QStringLiteral("sleep"), QStringLiteral("0.05"),
                     QStringLiteral("mousedown"), QStringLiteral("1")};
    // Seconds for xdotool's sleep: a stepMs of 20 gives "0.02".
    const QString pause = QString::number(stepMs / 1000.0);
    for (int i = 1; i <= steps; ++i) {
        // Evenly spaced points ending at to: from (0,0) to (100,40) in 4 steps gives (25,10),
        // (50,20), (75,30), (100,40); with 0 steps the press and release both happen at from.
        const QPoint p = from + (to - from) * i / steps;
        if (stepMs > 0)
            args << QStringLiteral("sleep") << pause;
        args << QStringLiteral("mousemove") << QString::number(p.x()) << QString::number(p.y());
    }
    if (stepMs > 0)
        args << QStringLiteral("sleep") << QStringLiteral("0.05");
    args << QStringLiteral("mouseup") << QStringLiteral("1");
    return xdotool(args);
}

bool Desktop::key(const QString &keysym)
{
    return xdotool({QStringLiteral("key"), keysym});
}

bool Desktop::type(const QString &text)
{
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

QImage Desktop::grab(const QString &path)
{
    // Without a path, each grab overwrites one file in the temporary folder.
    const QString file = path.isEmpty() ? m_dir.filePath(QStringLiteral("grab.png")) : path;
    if (!run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file}, 15000))
        return QImage();
    return QImage(file);
}

QImage Desktop::waitForShot(const std::function<bool(const QImage &)> &test, int timeoutMs, const QString &path)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        const QImage img = grab(path);
        if (!img.isNull() && test(img))
            return img;
        if (t.elapsed() >= timeoutMs)
            return QImage();
        // A local event loop rather than a sleep, so queued events and timers keep running between
        // grabs.
        QEventLoop loop;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

bool Desktop::waitForDrawn(const QRect &area, int timeoutMs)
{
    // Counts as drawn once the gray level of the colour Pixels::commonColour gives for the area is
    // above 150, a light fill.
    return !waitForShot([&](const QImage &img) { return qGray(Pixels::commonColour(img, area)) > 150; },
                        timeoutMs).isNull();
}

bool Desktop::sameArea(const QImage &a, const QImage &b, const QRect &area)
{
    // A null image never matches, so a failed grab counts as different.
    return !a.isNull() && !b.isNull() && a.copy(area) == b.copy(area);
}

QImage Desktop::waitForChange(const QImage &before, const QRect &area, int timeoutMs, const QString &path)
{
    QImage last;
    return waitForShot([&](const QImage &img) {
        // Needs two grabs in a row that agree on the area and differ from before; last starts
        // null, so the first grab never settles and the settled image is at least the second.
        const bool settled = !sameArea(img, before, area) && sameArea(img, last, area);
        last = img;
        return settled;
    }, timeoutMs, path);
}

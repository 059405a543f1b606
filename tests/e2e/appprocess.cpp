/*
 * Starts a program under QProcess with an environment built up in the constructor and setters, and
 * turns its merged output into timestamped lines. The setters only change m_env, which start()
 * hands to the process, so they take effect only when called before start(). readOutput() buffers
 * bytes and passes each complete line to parseLine(), which takes the time from Qt's message
 * pattern; waitForLine() scans those lines while pulling in more output. The /proc readers use the
 * current process ID for memory and CPU figures.
 */
#include "appprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <unistd.h>

AppProcess::AppProcess(QObject *parent)
    : QObject(parent),
      m_env(QProcessEnvironment::systemEnvironment())
{
    // Qt expects XDG_RUNTIME_DIR to be accessible by its owner only, so the temporary folder is
    // narrowed to owner permissions.
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // A backend therefore reaches the program only through an explicit setEnv() call.
    m_env.remove(QStringLiteral("QT_QUICK_BACKEND"));
    // "time boot" is QElapsedTimer's reference clock: the same as nowMs().
    m_env.insert(QStringLiteral("QT_MESSAGE_PATTERN"),
                 QStringLiteral("%{time boot} %{category}: %{message}"));
    // Qt writes its messages to stderr, so merging puts them in the same stream that readOutput()
    // reads.
    m_proc.setProcessChannelMode(QProcess::MergedChannels);
    connect(&m_proc, &QProcess::readyRead, this, &AppProcess::readOutput);
}

AppProcess::~AppProcess()
{
    stop();
}

void AppProcess::setDisplay(const QString &display)
{
    m_env.insert(QStringLiteral("DISPLAY"), display);
}

void AppProcess::setWorkingDirectory(const QString &dir)
{
    m_proc.setWorkingDirectory(dir);
}

void AppProcess::setEnv(const QString &name, const QString &value)
{
    m_env.insert(name, value);
}

void AppProcess::logFrames()
{
    m_env.insert(QStringLiteral("QT_LOGGING_RULES"),
                 QStringLiteral("qt.scenegraph.time.renderloop.debug=true"));
}

qint64 AppProcess::nowMs()
{
    QElapsedTimer t;
    t.start();
    return t.msecsSinceReference();
}

bool AppProcess::start(const QString &program, const QStringList &args)
{
    // Clearing on each start makes indexes taken from lineCount() refer to the current run only.
    m_lines.clear();
    m_partial.clear();
    m_proc.setProcessEnvironment(m_env);
    // Taken just before the launch, so start-up times measured against it include process
    // creation.
    m_startedAtMs = nowMs();
    m_proc.start(program, args);
    return m_proc.waitForStarted(5000);
}

void AppProcess::stop()
{
    if (m_proc.state() == QProcess::NotRunning)
        return;
    m_proc.terminate();
    if (!m_proc.waitForFinished(5000)) {
        m_proc.kill();
        m_proc.waitForFinished(5000);
    }
    // Drains what the program wrote before exiting, so lines() is complete after stop().
    readOutput();
}

bool AppProcess::waitForExit(int timeoutMs)
{
    if (m_proc.state() == QProcess::NotRunning)
        return true;
    const bool done = m_proc.waitForFinished(timeoutMs);
    readOutput();
    return done;
}

void AppProcess::readOutput()
{
    // Bytes after the last newline stay in m_partial until the rest of their line arrives; a final
    // line without a newline is never parsed.
    m_partial += m_proc.readAll();
    int nl;
    while ((nl = m_partial.indexOf('\n')) >= 0) {
        parseLine(m_partial.left(nl));
        m_partial.remove(0, nl + 1);
    }
}

void AppProcess::parseLine(const QByteArray &raw)
{
    const QString s = QString::fromUtf8(raw);
    // Example: "  12345.678 qt.scenegraph: Frame prepared" gives atMs 12345678, category
    // "qt.scenegraph", text "Frame prepared".
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d+)\\.(\\d{3}) ([^:]*): (.*)$"));
    const QRegularExpressionMatch m = pattern.match(s);
    Line line;
    if (m.hasMatch()) {
        line.atMs = m.captured(1).toLongLong() * 1000 + m.captured(2).toInt();
        line.category = m.captured(3);
        line.text = m.captured(4);
    } else {
        // Not from Qt's message handler (a continuation line, a library).
        line.atMs = nowMs();
        line.text = s;
    }
    m_lines.append(line);
}

bool AppProcess::waitForLine(const QRegularExpression &re, int timeoutMs, Line *found, int from)
{
    QElapsedTimer t;
    t.start();
    // next carries over between polls, so each line is matched once however long the wait.
    int next = from;
    for (;;) {
        for (; next < m_lines.size(); ++next) {
            const Line &l = m_lines.at(next);
            if (re.match(l.category + QStringLiteral(": ") + l.text).hasMatch()) {
                if (found)
                    *found = l;
                return true;
            }
        }
        if (t.elapsed() >= timeoutMs || m_proc.state() == QProcess::NotRunning)
            return false;
        // Waits between 1 and 50 ms so the timeout and process state are checked often; with 20 ms
        // left it waits 20 ms.
        m_proc.waitForReadyRead(qMax<qint64>(1, qMin<qint64>(50, timeoutMs - t.elapsed())));
        readOutput();
        // Keeps the caller's own event-driven objects running during the wait.
        QCoreApplication::processEvents();
    }
}

QString AppProcess::allText() const
{
    QString s;
    for (const Line &l : m_lines)
        s += l.category + QStringLiteral(": ") + l.text + QLatin1Char('\n');
    return s;
}

qint64 AppProcess::residentKiB() const
{
    QFile f(QStringLiteral("/proc/%1/status").arg(m_proc.processId()));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

namespace {

// User plus system time of a /proc stat file, in ms; -1 when unreadable.
qint64 statCpuMs(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    // Fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const qint64 ticks = fields.at(11).toLongLong() + fields.at(12).toLongLong(); // utime, stime
    // Clock ticks to ms: with 100 ticks per second, 250 ticks give 2500 ms.
    return ticks * 1000 / sysconf(_SC_CLK_TCK);
}

} // namespace

qint64 AppProcess::cpuMs() const
{
    return statCpuMs(QStringLiteral("/proc/%1/stat").arg(m_proc.processId()));
}

QMap<QString, qint64> AppProcess::threadCpuMs() const
{
    QMap<QString, qint64> result;
    const QString base = QStringLiteral("/proc/%1/task").arg(m_proc.processId());
    // A thread that ends between listing and reading has no readable stat and is left out; an
    // unreadable comm gives an empty name before the "/".
    for (const QString &tid : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(base + QLatin1Char('/') + tid + QStringLiteral("/comm"));
        const QString name = comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll().trimmed())
                                                            : QString();
        const qint64 ms = statCpuMs(base + QLatin1Char('/') + tid + QStringLiteral("/stat"));
        if (ms >= 0)
            result.insert(name + QLatin1Char('/') + tid, ms);
    }
    return result;
}

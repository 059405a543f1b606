#ifndef APPPROCESS_H
#define APPPROCESS_H

#include <QList>
#include <QMap>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

// A GUI program started as a user would start it, on a given display, in a
// working folder of its own and with a runtime folder of its own (so that
// its single-instance lock meets no other run). Its message output is read
// line by line; each line carries the time the program wrote it, on the
// clock of QElapsedTimer::msecsSinceReference(), so times measured here and
// there compare directly.
class AppProcess : public QObject
{
    Q_OBJECT
public:
    struct Line {
        qint64 atMs;
        QString category;
        QString text;
    };

    explicit AppProcess(QObject *parent = nullptr);
    ~AppProcess() override;

    void setDisplay(const QString &display);
    void setWorkingDirectory(const QString &dir);
    void setEnv(const QString &name, const QString &value);
    // Has Qt Quick log every frame it renders (category "qt.scenegraph.time.renderloop").
    void logFrames();

    bool start(const QString &program, const QStringList &args = QStringList());
    // Terminates, then kills, the program by its PID; waits for it.
    void stop();
    bool isRunning() const { return m_proc.state() == QProcess::Running; }
    qint64 pid() const { return m_proc.processId(); }
    qint64 startedAtMs() const { return m_startedAtMs; }
    int exitCode() const { return m_proc.exitCode(); }
    bool waitForExit(int timeoutMs);

    // Waits, processing events, for a line from index from on whose
    // "category: text" matches re.
    bool waitForLine(const QRegularExpression &re, int timeoutMs, Line *found = nullptr,
                     int from = 0);
    QList<Line> lines() const { return m_lines; }
    int lineCount() const { return m_lines.size(); }
    QString allText() const;

    // From /proc: resident set in KiB and CPU time (user + system) in ms.
    qint64 residentKiB() const;
    qint64 cpuMs() const;
    // CPU time in ms of each thread, keyed "name/tid".
    QMap<QString, qint64> threadCpuMs() const;

    static qint64 nowMs();

private slots:
    void readOutput();

private:
    void parseLine(const QByteArray &raw);

    QProcess m_proc;
    QProcessEnvironment m_env;
    QTemporaryDir m_runtime;
    QByteArray m_partial;
    QList<Line> m_lines;
    qint64 m_startedAtMs = 0;
};

#endif // APPPROCESS_H

#ifndef LOGCAPTURE_H
#define LOGCAPTURE_H

#include <QStringList>
#include <QtGlobal>

#include <mutex>

// Collects the debug lines written while it lives (and keeps them off the
// test's output), so a test can assert on the log lines themselves. The
// serial worker logs from its own thread while the test reads, so the lines
// are kept under a lock and handed out as copies.
class LogCapture
{
public:
    LogCapture()
    {
        {
            std::lock_guard<std::mutex> locker(mutex());
            collected().clear();
        }
        previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture() { qInstallMessageHandler(previous); }

    static QStringList lines()
    {
        std::lock_guard<std::mutex> locker(mutex());
        return collected();
    }
    static bool contains(const QString &line) { return lines().contains(line); }
    static int count(const QString &line) { return lines().count(line); }

private:
    static QStringList &collected()
    {
        static QStringList list;
        return list;
    }
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &msg)
    {
        if (type == QtDebugMsg) {
            std::lock_guard<std::mutex> locker(mutex());
            collected().append(msg);
        } else {
            fprintf(stderr, "%s\n", qPrintable(msg));
        }
    }
    QtMessageHandler previous;
};

#endif // LOGCAPTURE_H

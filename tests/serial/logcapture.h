#ifndef LOGCAPTURE_H
#define LOGCAPTURE_H

#include <QStringList>
#include <QtGlobal>

// Collects the debug lines written while it lives (and keeps them off the
// test's output), so a test can assert on the log lines themselves.
class LogCapture
{
public:
    LogCapture()
    {
        lines().clear();
        previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture() { qInstallMessageHandler(previous); }

    static QStringList &lines()
    {
        static QStringList collected;
        return collected;
    }
    static bool contains(const QString &line) { return lines().contains(line); }
    static int count(const QString &line) { return lines().count(line); }

private:
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &msg)
    {
        if (type == QtDebugMsg)
            lines().append(msg);
        else
            fprintf(stderr, "%s\n", qPrintable(msg));
    }
    QtMessageHandler previous;
};

#endif // LOGCAPTURE_H

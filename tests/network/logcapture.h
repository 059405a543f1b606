/*
 * Routes Qt's message handler through the most recently constructed capture: construction installs
 * a static handler and keeps the previous one, and destruction puts it back. Each message is
 * stored under a mutex and then forwarded, so lines are both kept and still printed.
 */
#ifndef LOGCAPTURE_H
#define LOGCAPTURE_H

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

// Collects the debug lines written while it exists, from any thread, and
// passes them on to the handler that was there before.
class LogCapture
{
public:
    LogCapture()
    {
        current() = this;
        // The instance is published before the handler goes in, so the first message already finds
        // it.
        previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous);
        current() = nullptr;
    }
    QStringList lines() const
    {
        QMutexLocker locker(&lock);
        return captured;
    }
    int count(const QString &prefix) const
    {
        int n = 0;
        // Counts over a copy taken under the lock, not over the live list.
        for (const QString &line : lines())
            n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }

private:
    static LogCapture *&current()
    {
        static LogCapture *instance = nullptr;
        return instance;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &msg)
    {
        LogCapture *self = current();
        if (!self)
            return;
        {
            QMutexLocker locker(&self->lock);
            self->captured << msg;
        }
        // Forwarded after the lock is released, so the mutex is not held while the previous
        // handler runs.
        if (self->previous)
            self->previous(type, context, msg);
    }

    mutable QMutex lock;
    QStringList captured;
    QtMessageHandler previous = nullptr;
};

#endif // LOGCAPTURE_H

#ifndef EVENTWAIT_H
#define EVENTWAIT_H

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

// Waits in a real event loop, as the application's GUI thread does.
// QTest::qWait and qWaitFor sleep up to 10 ms between passes, which adds to
// every hop through this thread and skews the tasks' 30 ms pacing.
inline bool waitUntil(const std::function<bool()> &done, int boundMs)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() >= boundMs)
            loop.quit();
    });
    poll.start(1);
    if (!done())
        loop.exec();
    return done();
}

inline void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

#endif // EVENTWAIT_H

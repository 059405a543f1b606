#include "walltimer.h"

WallTimer::WallTimer(QObject *parent)
    : QObject(parent)
{
    // A coarse timer may be 5% off; the batch steps must not be.
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1000);
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &WallTimer::fire);
}

void WallTimer::setInterval(int msec)
{
    if (msec == timer.interval())
        return;
    // QTimer restarts itself when its interval changes while it runs.
    timer.setInterval(msec);
    emit intervalChanged();
}

void WallTimer::setRepeat(bool repeat)
{
    if (repeat == this->repeat())
        return;
    timer.setSingleShot(!repeat);
    if (isRunning)
        timer.start();
    emit repeatChanged();
}

void WallTimer::setRunning(bool running)
{
    if (running == isRunning)
        return;
    isRunning = running;
    if (running)
        timer.start();
    else
        timer.stop();
    emit runningChanged();
}

void WallTimer::start()
{
    setRunning(true);
}

void WallTimer::stop()
{
    setRunning(false);
}

void WallTimer::restart()
{
    if (isRunning)
        timer.start();
    else
        setRunning(true);
}

void WallTimer::fire()
{
    // A single shot has ended before its handler runs, so the handler may
    // start it again.
    if (timer.isSingleShot() && isRunning) {
        isRunning = false;
        emit runningChanged();
    }
    emit triggered();
}

#ifndef WALLTIMER_H
#define WALLTIMER_H

#include <QObject>
#include <QTimer>

// A timer for the interface that keeps wall time. Qt Quick's own Timer
// follows the animation clock, which on a display without vertical sync
// runs ahead of the wall clock while anything animates; this one is a
// precise QTimer. It offers what the interface's timers use: the interval,
// repeating or not, running, start, stop, restart and the triggered signal.
class WallTimer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(bool repeat READ repeat WRITE setRepeat NOTIFY repeatChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
public:
    explicit WallTimer(QObject *parent = nullptr);

    int interval() const { return timer.interval(); }
    // A new interval while running counts from now, as with Qt Quick's Timer.
    void setInterval(int msec);
    bool repeat() const { return !timer.isSingleShot(); }
    void setRepeat(bool repeat);
    bool running() const { return isRunning; }
    void setRunning(bool running);

public slots:
    // Does nothing while running.
    void start();
    void stop();
    void restart();

signals:
    void triggered();
    void intervalChanged();
    void repeatChanged();
    void runningChanged();

private:
    void fire();

    QTimer timer;
    bool isRunning = false;
};

#endif // WALLTIMER_H

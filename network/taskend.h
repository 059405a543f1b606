#ifndef TASKEND_H
#define TASKEND_H

#include <QObject>

#include <atomic>

// The end of a network task: once reached, the task handles no further tick
// or datagram and its thread has been told to quit. The controller reads it
// from the GUI thread to know that waiting for that thread will not block.
class TaskEnd
{
public:
    bool reached() const { return done.load(); }
    void reach(QObject *task);

private:
    std::atomic<bool> done{false};
};

#endif // TASKEND_H

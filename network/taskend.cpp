/*
 * Marks a task as ended and tells its thread to quit.
 */
#include "taskend.h"

#include <QThread>

void TaskEnd::reach(QObject *task)
{
    // Set before quitting, so a reader that sees it never blocks.
    done.store(true);
    task->thread()->quit();
}

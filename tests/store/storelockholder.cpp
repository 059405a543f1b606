/*
 * Holds an SQLite lock on a file from a separate thread, so tests can see how the store meets a
 * competing connection. take() starts one thread per lock, each with its own connection name. It
 * waits until that thread reports the lock held or refused, and keeps the thread and its end
 * semaphore. letGo() signals every end semaphore and then calls release(), which joins and deletes
 * the threads.
 */
#include "storelockholder.h"

#include <QAtomicInt>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

StoreLockHolder::~StoreLockHolder()
{
    letGo();
}

bool StoreLockHolder::take(const QString &path, const QString &kind, int ms)
{
    static QAtomicInt serial;
    // Each thread needs its own connection name; the static counter makes names unique across
    // every holder in the process.
    const QString name = QStringLiteral("lock-holder-%1").arg(serial.fetchAndAddRelaxed(1));
    const QString begin = kind == QLatin1String("write")       ? QStringLiteral("begin immediate")
                          : kind == QLatin1String("exclusive") ? QStringLiteral("begin exclusive")
                                                               : QString();
    // Shared with the thread, so they stay valid however long the thread runs after this call.
    auto held = QSharedPointer<QSemaphore>::create();
    auto end = QSharedPointer<QSemaphore>::create();
    auto ok = QSharedPointer<QAtomicInt>::create(0);
    QThread *thread = QThread::create([=] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            if (db.open()) {
                QSqlQuery q(db);
                const bool locked = !begin.isEmpty() ? q.exec(begin)
                                                     : q.exec(QStringLiteral("begin"))
                                                && q.exec(QStringLiteral("select count(*) from device"))
                                                && q.next();
                ok->storeRelaxed(locked ? 1 : 0);
                held->release();
                if (locked) {
                    // Holds the lock until letGo() releases end or ms pass, whichever comes first.
                    end->tryAcquire(1, ms);
                    // Ends the select before the rollback runs on the same connection.
                    q.finish();
                    q.exec(QStringLiteral("rollback"));
                }
            } else {
                held->release();
            }
            db.close();
        }
        // Called once db and q are out of scope, so the connection is no longer in use when it is
        // removed.
        QSqlDatabase::removeDatabase(name);
    });
    thread->start();
    threads << thread;
    ends << end;
    // Waits up to 10 s for the thread to report; false if the file would not open or the lock was
    // refused.
    return held->tryAcquire(1, 10000) && ok->loadRelaxed() == 1;
}

void StoreLockHolder::release()
{
    for (QThread *thread : qAsConst(threads)) {
        thread->wait(30000);
        delete thread;
    }
    threads.clear();
    ends.clear();
}

void StoreLockHolder::letGo()
{
    for (const QSharedPointer<QSemaphore> &end : qAsConst(ends))
        end->release();
    release();
}

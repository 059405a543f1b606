#ifndef STORELOCKHOLDER_H
#define STORELOCKHOLDER_H

#include <QList>
#include <QSharedPointer>
#include <QString>

class QSemaphore;
class QThread;

// Another program's connection to an SQLite file, for tests of how the store
// meets it. take() holds the file's write lock ("write", BEGIN IMMEDIATE),
// its exclusive lock ("exclusive", BEGIN EXCLUSIVE: readers wait too) or a
// read lock ("read", a read inside a transaction) on a thread of its own,
// and lets go after ms with a rollback, as a program that changed nothing
// does (a commit would itself wait for the store's readers and hold the
// lock longer); it is true once the lock is held.
class StoreLockHolder
{
public:
    StoreLockHolder() = default;
    ~StoreLockHolder();
    StoreLockHolder(const StoreLockHolder &) = delete;
    StoreLockHolder &operator=(const StoreLockHolder &) = delete;

    bool take(const QString &path, const QString &kind, int ms);
    // Waits until every lock taken has gone by its own time.
    void release();
    // Lets go of every lock now, and waits until they have gone.
    void letGo();

private:
    QList<QThread *> threads;
    QList<QSharedPointer<QSemaphore>> ends;
};

#endif // STORELOCKHOLDER_H

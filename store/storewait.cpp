/*
 * Meters one lock-wait allowance for the store's default connection. leftMs() opens the allowance
 * when it is first needed. If an event loop runs, it also queues a zero-delay callback that closes
 * the allowance on the loop's next pass, unless beginShared() has made it shared. run() sets
 * SQLite's busy_timeout to the time left, times the statement and charges the allowance with it. A
 * lock failure, seen by run() or reported through noteFailure(), gives later statements a zero
 * timeout until a new allowance opens.
 */
#include "storewait.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

StoreWait &StoreWait::current()
{
    static StoreWait wait;
    return wait;
}

void StoreWait::open(bool sharedSpan)
{
    opened = true;
    shared = sharedSpan;
    gaveUp = false;
    spentMs = 0;
}

int StoreWait::leftMs()
{
    if (!opened) {
        open(false);
        // The turn ends when the event loop next has its say. Without an
        // event loop there are no turns: each statement waits on its own.
        if (QAbstractEventDispatcher::instance()) {
            QTimer::singleShot(0, [] {
                StoreWait &wait = current();
                if (!wait.shared)
                    wait.opened = false;
            });
        } else {
            opened = false;
        }
    }
    if (gaveUp)
        return 0;
    // Example: after 3200 ms spent, 1800 ms are left. Once spentMs passes 5000, the clamp gives 0
    // rather than a negative timeout.
    return int(qBound<qint64>(0, kBusyWaitMs - spentMs, kBusyWaitMs));
}

bool StoreWait::lockError(const QSqlError &error)
{
    // The mask keeps only the primary SQLite result code, so an extended code such as 261 (5 plus
    // extended bits) also counts as a lock error.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == 5 || code == 6;
}

// Setting the timeout costs no file access; within a few milliseconds it is
// kept.
void StoreWait::limit(const QSqlDatabase &db, int ms)
{
    if (timeoutSet >= 0 && qAbs(timeoutSet - ms) < 20 && (ms > 0) == (timeoutSet > 0))
        return;
    QSqlQuery pragma(db);
    if (pragma.exec(QStringLiteral("pragma busy_timeout = %1").arg(ms)))
        timeoutSet = ms;
    else
        timeoutSet = -1;
}

bool StoreWait::run(QSqlQuery &query, const std::function<bool()> &statement)
{
    limit(QSqlDatabase::database(QString::fromLatin1(QSqlDatabase::defaultConnection), false), leftMs());
    QElapsedTimer took;
    took.start();
    const bool done = statement();
    spentMs += took.elapsed();
    if (!done && lockError(query.lastError()))
        gaveUp = true;
    return done;
}

bool StoreWait::runAtOnce(const std::function<bool()> &statement)
{
    limit(QSqlDatabase::database(QString::fromLatin1(QSqlDatabase::defaultConnection), false), 0);
    return statement();
}

void StoreWait::noteFailure(const QSqlError &error)
{
    if (lockError(error))
        gaveUp = true;
}

void StoreWait::beginShared()
{
    open(true);
}

void StoreWait::endShared()
{
    if (!shared)
        return;
    shared = false;
    opened = false;
}

void StoreWait::connectionChanged()
{
    timeoutSet = -1;
}

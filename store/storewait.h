#ifndef STOREWAIT_H
#define STOREWAIT_H

#include <QtGlobal>
#include <functional>

class QSqlDatabase;
class QSqlError;
class QSqlQuery;

// The time the store's statements may wait for another program's lock of
// the file: one busy wait (5 s) per turn of the event loop, or per shared
// span of turns, in all. So a press of the operator holds the window's
// thread that long at most, however many statements it runs; once one of
// them gave up on a lock, the others try the file without waiting. The
// store has one connection, the default one, so there is one allowance.
class StoreWait
{
public:
    // SQLite's busy wait, as the store uses it.
    static constexpr int kBusyWaitMs = 5000;

    static StoreWait &current();

    // Runs one statement of query within what the allowance has left, and
    // charges the allowance with what it took; a statement that gave up on
    // a lock leaves the rest of the allowance without waits.
    bool run(QSqlQuery &query, const std::function<bool()> &statement);
    // Runs one statement without waiting for a lock at all, whatever is
    // left; the allowance is neither charged nor spent by it.
    bool runAtOnce(const std::function<bool()> &statement);

    // A statement failed with error: a lock error spends the allowance.
    void noteFailure(const QSqlError &error);

    // From beginShared() to endShared() all turns draw on one allowance.
    void beginShared();
    void endShared();

    // A new connection: its busy timeout is not known.
    void connectionChanged();

    // SQLITE_BUSY and SQLITE_LOCKED: another connection holds what was
    // needed.
    static bool lockError(const QSqlError &error);

private:
    StoreWait() = default;
    void open(bool sharedSpan);
    int leftMs();
    void limit(const QSqlDatabase &db, int ms);

    bool opened = false;
    bool shared = false;
    bool gaveUp = false;
    // What the statements of the allowance took so far.
    qint64 spentMs = 0;
    // The busy timeout the connection has now; -1 when not known.
    int timeoutSet = -1;
};

#endif // STOREWAIT_H

#include <QDir>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include "sqlitedb.h"
#include "storelockholder.h"

namespace {

const QString kFile = QStringLiteral("device_db");
// SQLite's busy wait, as the store uses it.
const qint64 kBusyWaitMs = 5000;
// What a statement that does not wait may take, on a loaded machine too.
const qint64 kNoWaitMs = 300;

// Another program's connection to the file.
class LockHolder : public StoreLockHolder
{
public:
    bool take(const QString &kind, int ms)
    {
        return StoreLockHolder::take(QDir::current().absoluteFilePath(kFile), kind, ms);
    }
};

} // namespace

// Another program holds the store file: the statements of one turn of the
// event loop wait for it one busy wait in all, whatever they are, and once
// one of them gave up the others try the file without waiting.
class TstStoreWaits : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void oneTurnWaitsOnce();
    void commitSharesTheGroupsWait();
    void sharedWaitSpansTurns();
    void readsUnderALock();

private:
    // Lets the event loop have its turn: what follows is another turn.
    static void nextTurn() { QTest::qWait(20); }

    QString m_startDir;
    QTemporaryDir *m_dir = nullptr;
    SqliteDb *m_db = nullptr;
    LockHolder *m_lock = nullptr;
};

void TstStoreWaits::init()
{
    m_startDir = QDir::currentPath();
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_db = new SqliteDb;
    QVERIFY(m_db->connectDb());
    QVERIFY(m_db->createDbTable());
    QVERIFY(m_db->insertDb("Dev1", "192.168.1.20", "a0b1c2d3e4f5", "1500", "", "", ""));
    m_lock = new LockHolder;
    nextTurn();
}

void TstStoreWaits::cleanup()
{
    delete m_lock;
    m_lock = nullptr;
    delete m_db;
    m_db = nullptr;
    QSqlDatabase::removeDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));
    QDir::setCurrent(m_startDir);
    delete m_dir;
    m_dir = nullptr;
}

void TstStoreWaits::oneTurnWaitsOnce()
{
    QVERIFY(m_lock->take("exclusive", 20000));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(m_db->getMacDb("Dev1"), QString());
    const qint64 first = clock.elapsed();
    QVERIFY2(first >= kBusyWaitMs - 200 && first <= kBusyWaitMs + kNoWaitMs, QByteArray::number(first));
    QVERIFY(!m_db->insertArgument("channel", "1"));
    QCOMPARE(m_db->lastError(), QStringLiteral("database is locked"));
    QCOMPARE(m_db->readModeIndex4ch(), 0);
    QVERIFY2(clock.elapsed() - first <= kNoWaitMs, QByteArray::number(clock.elapsed() - first));

    // The file free again: the same turn finds it at once.
    m_lock->letGo();
    QCOMPARE(m_db->getMacDb("Dev1"), QStringLiteral("a0b1c2d3e4f5"));

    // The next turn waits again, and gets the file when the lock goes.
    nextTurn();
    QVERIFY(m_lock->take("exclusive", 1000));
    clock.start();
    QCOMPARE(m_db->getMacDb("Dev1"), QStringLiteral("a0b1c2d3e4f5"));
    QVERIFY2(clock.elapsed() >= 800 && clock.elapsed() < kBusyWaitMs, QByteArray::number(clock.elapsed()));
}

// A writer goes after 2 s, a reader stays 7 s: the group takes the write
// lock once the writer has gone, and its commit, which waits for the
// reader, has only the rest of the busy wait.
void TstStoreWaits::commitSharesTheGroupsWait()
{
    QVERIFY(m_lock->take("read", 7000));
    QVERIFY(m_lock->take("write", 2000));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(m_db->transaction());
    QVERIFY2(clock.elapsed() >= 1800, QByteArray::number(clock.elapsed()));
    QVERIFY(m_db->insertDb("Dev2", "192.168.1.21", "a0b1c2d3e4f6", "1500", "", "", ""));
    QVERIFY(!m_db->commit());
    QCOMPARE(m_db->lastError(), QStringLiteral("database is locked"));
    QVERIFY2(clock.elapsed() <= kBusyWaitMs + kNoWaitMs, QByteArray::number(clock.elapsed()));
    m_db->rollback();
    m_lock->letGo();
    QCOMPARE(m_db->getDbTableIndex(), 1);
}

void TstStoreWaits::sharedWaitSpansTurns()
{
    m_db->beginSharedWait();
    QVERIFY(m_lock->take("exclusive", 20000));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!m_db->transaction());
    QVERIFY2(clock.elapsed() <= kBusyWaitMs + kNoWaitMs, QByteArray::number(clock.elapsed()));
    nextTurn();
    clock.start();
    QVERIFY(!m_db->transaction());
    QCOMPARE(m_db->searchDb("mac", "a0b1c2d3e4f5"), QString());
    QVERIFY2(clock.elapsed() <= kNoWaitMs, QByteArray::number(clock.elapsed()));
    m_db->endSharedWait();

    // Once the span has ended, a turn waits again.
    m_lock->letGo();
    QVERIFY(m_lock->take("exclusive", 1000));
    nextTurn();
    clock.start();
    QVERIFY(m_db->transaction());
    QVERIFY2(clock.elapsed() >= 800, QByteArray::number(clock.elapsed()));
    QVERIFY(m_db->commit());
}

// The reads that tell a failure tell the lock within the turn's one busy
// wait; asking whether the file answers waits for nothing and spends none
// of the turn's wait.
void TstStoreWaits::readsUnderALock()
{
    QVERIFY(m_lock->take("exclusive", 20000));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!m_db->answersAtOnce());
    QVERIFY2(clock.elapsed() <= kNoWaitMs, QByteArray::number(clock.elapsed()));
    const QVariantMap devices = m_db->readDevices();
    const qint64 first = clock.elapsed();
    QVERIFY2(first >= kBusyWaitMs - 200 && first <= kBusyWaitMs + kNoWaitMs, QByteArray::number(first));
    QCOMPARE(devices.value("error").toString(), QStringLiteral("database is locked"));
    QCOMPARE(devices.value("devices").toList().size(), 0);
    QCOMPARE(m_db->readSettings().value("error").toString(), QStringLiteral("database is locked"));
    QCOMPARE(m_db->readMode9ch("Wall").value("error").toString(), QStringLiteral("database is locked"));
    QVERIFY2(clock.elapsed() - first <= kNoWaitMs, QByteArray::number(clock.elapsed() - first));

    m_lock->letGo();
    nextTurn();
    QVERIFY(m_db->answersAtOnce());
    QCOMPARE(m_db->readDevices().value("devices").toList().size(), 1);
}

QTEST_GUILESS_MAIN(TstStoreWaits)
#include "tst_storewaits.moc"

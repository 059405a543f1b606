/*
 * Tests SqliteDb against a real SQLite file named device_db in a fresh temporary working folder
 * for each test. The store keeps devices, a settings row of channel and block, and named layouts
 * in a 4-channel and a 9-channel set. Tests drive its public calls and then check the file through
 * separate raw connections (rawRows, rawExec), so expectations never depend on the code under
 * test. File-local helpers route a test to the 4- or 9-channel methods by channel count and build
 * layouts whose values follow from a base number.
 */
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include "sqlitedb.h"

namespace {

// A relative name: the store creates and opens it in the current folder, which init() points at a
// temporary one.
const QString kFile = QStringLiteral("device_db");

// Reads the file through a connection of its own, so the checks do not go
// through the code under test.
QStringList rawRows(const QString &sql)
{
    QStringList rows;
    {
        // A connection name of its own, so this check neither replaces nor closes the store's
        // connection.
        QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        check.setDatabaseName(QDir::current().filePath(kFile));
        if (check.open()) {
            QSqlQuery query(check);
            if (query.exec(sql)) {
                while (query.next()) {
                    QStringList fields;
                    for (int i = 0; i < query.record().count(); ++i)
                        fields << query.value(i).toString();
                    rows << fields.join(QLatin1Char('|'));
                }
            } else {
                // A failed statement yields one marker row, so a failure never compares equal to
                // an empty result; if the file does not open, the list is empty instead.
                rows << QStringLiteral("<failed>");
            }
        }
        check.close();
    }
    // Runs once check and query have left scope, so the connection is no longer in use when
    // removed.
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return rows;
}

bool rawExec(const QStringList &statements)
{
    bool ok = true;
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        raw.setDatabaseName(QDir::current().filePath(kFile));
        ok = raw.open();
        QSqlQuery query(raw);
        for (const QString &sql : statements)
            ok = query.exec(sql) && ok;
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return ok;
}

QStringList modeColumns(int windows)
{
    // Table order: name, disp_w, disp_h, then ch1_x, ch1_y, ch1_w, ch1_h, ch2_x and so on; 3 + 16
    // = 19 columns for four windows and 3 + 36 = 39 for nine.
    QStringList columns{QStringLiteral("name"), QStringLiteral("disp_w"), QStringLiteral("disp_h")};
    for (int n = 1; n <= windows; ++n)
        for (const char *f : {"x", "y", "w", "h"})
            columns << QStringLiteral("ch%1_%2").arg(n).arg(QLatin1String(f));
    return columns;
}

// The two channel counts have separate slots; these route a test to the set
// it is run for. The 9-channel save takes 39 arguments and is called directly.
bool saveMode(SqliteDb &db, int ch, const QString &name, const QVector<double> &v)
{
    // v must hold 2 + 4 * ch values: 18 for four channels, 38 for nine; any ch other than 4 goes
    // to the 9-channel set.
    if (ch == 4)
        return db.saveMode4ch(name, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11],
                              v[12], v[13], v[14], v[15], v[16], v[17]);
    return db.saveMode9ch(name, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12],
                          v[13], v[14], v[15], v[16], v[17], v[18], v[19], v[20], v[21], v[22], v[23], v[24], v[25],
                          v[26], v[27], v[28], v[29], v[30], v[31], v[32], v[33], v[34], v[35], v[36], v[37]);
}

bool updateMode(SqliteDb &db, int ch, const QString &name, const QVector<double> &v)
{
    if (ch == 4)
        return db.updateMode4ch(name, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11],
                                v[12], v[13], v[14], v[15], v[16], v[17]);
    return db.updateMode9ch(name, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12],
                            v[13], v[14], v[15], v[16], v[17], v[18], v[19], v[20], v[21], v[22], v[23], v[24], v[25],
                            v[26], v[27], v[28], v[29], v[30], v[31], v[32], v[33], v[34], v[35], v[36], v[37]);
}

bool deleteMode(SqliteDb &db, int ch, const QString &name)
{
    return ch == 4 ? db.deleteMode4ch(name) : db.deleteMode9ch(name);
}

int modeCount(SqliteDb &db, int ch)
{
    return ch == 4 ? db.readModeIndex4ch() : db.readModeIndex9ch();
}

QString modeAt(SqliteDb &db, int ch, const QString &column, int index)
{
    return ch == 4 ? db.getModeInfoDb4ch(column, index) : db.getModeInfoDb9ch(column, index);
}

QString modeInfo(SqliteDb &db, int ch, const QString &name)
{
    return ch == 4 ? db.readModeInfo4ch(name) : db.readModeInfo9ch(name);
}

QString modeSearch(SqliteDb &db, int ch, const QString &column, const QString &value)
{
    return ch == 4 ? db.searchMode4ch(column, value) : db.searchMode9ch(column, value);
}

// The listed names, or "error: " and why they could not be read.
QStringList modeNames(SqliteDb &db, int ch)
{
    const QVariantMap list = ch == 4 ? db.readModeNames4ch() : db.readModeNames9ch();
    const QString error = list.value(QStringLiteral("error")).toString();
    // An error takes precedence over names, so a failed read never looks like an empty list.
    if (!error.isEmpty())
        return {QStringLiteral("error: ") + error};
    return list.value(QStringLiteral("names")).toStringList();
}

// 2 + 4 * windows values: preview size, then each window's x, y, w, h.
QVector<double> layout(int ch, double base)
{
    // layout(4, 10) gives 800, 450, then 10, 11, … up to 25: sixteen values counting up from the
    // base.
    QVector<double> v{800, 450};
    for (int i = 0; i < 4 * ch; ++i)
        v << base + i;
    return v;
}

QString layoutText(int ch, const QString &name, double base)
{
    QStringList fields{name};
    for (double value : layout(ch, base))
        fields << QString::number(value);
    // The comma-joined text that readModeInfo answers, for example "Second,800,450,20,21,…", with
    // each value through QString::number.
    return fields.join(QLatin1Char(','));
}

} // namespace

class TstSqliteDb : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void freshDirectoryGetsSchema();
    void existingFileKeepsRows();
    void nothingBeforeConnect();
    void devicesKeepInsertionOrder();
    void groupedWrites();
    void deviceLookups_data();
    void deviceLookups();
    void deviceWriteRules();
    void settingsRow();
    void modes_data();
    void modes();
    void modeNameRules_data();
    void modeNameRules();
    void numberText_data();
    void numberText();
    void hostileText_data();
    void hostileText();
    void namesTheStoreCannotKeep_data();
    void namesTheStoreCannotKeep();
    void foreignColumnNames_data();
    void foreignColumnNames();
    void brokenStore_data();
    void brokenStore();
    void failedLookupIsNotAbsence();
    void readsTellFailures_data();
    void readsTellFailures();
    void deleteByMacLeavesNamesakes();

private:
    // Keeps the store in m_db even when opening fails, so cleanup() deletes it either way; returns
    // null on failure.
    SqliteDb *openStore();

    // The working folder before init(), restored in cleanup().
    QString m_startDir;
    // Owns the temporary folder; deleting it removes the folder together with the store file.
    QTemporaryDir *m_dir = nullptr;
    // Owned here and deleted in cleanup() before its connection name is removed.
    SqliteDb *m_db = nullptr;
};

void TstSqliteDb::init()
{
    m_startDir = QDir::currentPath();
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    // The store writes to the current folder, so this must happen before any store is made.
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TstSqliteDb::cleanup()
{
    delete m_db;
    m_db = nullptr;
    // Runs after the store is deleted; removing the default connection name lets the next test's
    // store open afresh.
    QSqlDatabase::removeDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));
    QDir::setCurrent(m_startDir);
    delete m_dir;
    m_dir = nullptr;
}

SqliteDb *TstSqliteDb::openStore()
{
    m_db = new SqliteDb;
    if (!m_db->connectDb() || !m_db->createDbTable())
        return nullptr;
    return m_db;
}

void TstSqliteDb::freshDirectoryGetsSchema()
{
    // The temporary folder is new, so the file must not exist until the store opens it.
    QVERIFY(!QFile::exists(kFile));
    SqliteDb *db = openStore();
    QVERIFY(db);
    QVERIFY(QFileInfo(kFile).isFile());

    const auto columnsOf = [](const QString &table) {
        QStringList described;
        for (const QString &row : rawRows(QStringLiteral("pragma table_info(%1)").arg(table)))
            described << row.section(QLatin1Char('|'), 1, 2).toLower();
        return described;
    };
    const auto typed = [](const QStringList &names) {
        QStringList out;
        for (const QString &n : names)
            out << n + QStringLiteral("|text");
        return out;
    };
    // Every mode column, window coordinates included, is declared text.
    QCOMPARE(columnsOf(QStringLiteral("self_define_4ch")), typed(modeColumns(4)));
    QCOMPARE(columnsOf(QStringLiteral("self_define_9ch")), typed(modeColumns(9)));
    QCOMPARE(columnsOf(QStringLiteral("device")),
             QStringList({"name|text", "ip|text", "mac|text", "port|integer", "mode|text", "define_num|text",
                          "reso|text"}));
    QCOMPARE(columnsOf(QStringLiteral("argument")), QStringList({"channel|text", "block|text"}));
    // No index exists on any table.
    QCOMPARE(rawRows(QStringLiteral("select count(*) from sqlite_master where type = 'index'")),
             QStringList{"0"});

    QCOMPARE(db->getDbTableIndex(), 0);
    QCOMPARE(db->readModeIndex4ch(), 0);
    QCOMPARE(db->readModeIndex9ch(), 0);
    // Position 1 on an empty table answers an empty string, as do lookups of absent values.
    QCOMPARE(db->getInfoDb("name", 1), QString());
    QCOMPARE(db->searchDb("mac", "001122334455"), QString());
    QCOMPARE(db->getModeInfoDb9ch("name", 1), QString());
    // False on a fresh file, whose settings table holds no row yet.
    QVERIFY(!db->searchArgument());
}

void TstSqliteDb::existingFileKeepsRows()
{
    // A file written before, with the same tables and a few rows.
    QVERIFY(rawExec({
        "create table device (name text, ip text, mac text, port integer, mode text, define_num text, reso text)",
        "create table argument (channel text,block text)",
        "create table self_define_4ch (" + modeColumns(4).join(" text, ") + " text)",
        "insert into device values ('Dev1', '192.168.1.20', 'a0b1c2d3e4f5', 1500, '', '', '')",
        "insert into argument values ('1', '1')",
        "insert into self_define_4ch values ('Old'" + QString(", '7'").repeated(18) + ")",
    }));

    // createDbTable() on a file that already has these tables keeps their rows.
    SqliteDb *db = openStore();
    QVERIFY(db);
    QCOMPARE(db->getDbTableIndex(), 1);
    QCOMPARE(db->getInfoDb("port", 1), QStringLiteral("1500"));
    QCOMPARE(db->getDeviceIpDb("Dev1"), QStringLiteral("192.168.1.20"));
    QCOMPARE(db->getArgument("channel"), QStringLiteral("1"));
    // Eighteen "7" values follow the name, one for each value column of the 4-channel set.
    QCOMPARE(db->readModeInfo4ch("Old"), QStringLiteral("Old") + QString(",7").repeated(18));

    QVERIFY(db->insertDb("Dev2", "192.168.1.21", "a0b1c2d3e4f6", "1500", "", "", ""));

    // A second connect, from another object, replaces the connection on the same file.
    SqliteDb second;
    QVERIFY(second.connectDb());
    QVERIFY(second.createDbTable());
    // Sees Dev2, written through the first object, so both objects reach the same file.
    QCOMPARE(second.getDbTableIndex(), 2);
    QCOMPARE(second.getInfoDb("name", 2), QStringLiteral("Dev2"));
    QCOMPARE(second.readModeIndex4ch(), 1);
    // Still one settings row: the second createDbTable() added none.
    QCOMPARE(rawRows("select count(*) from argument"), QStringList{"1"});
}

void TstSqliteDb::nothingBeforeConnect()
{
    SqliteDb db;
    // Without connectDb(), every write fails and reads answer empty or "0".
    QVERIFY(!db.createDbTable());
    QVERIFY(!db.insertDb("Dev1", "192.168.1.20", "a0b1c2d3e4f5", "1500", "", "", ""));
    QVERIFY(!db.insertArgument("channel", "1"));
    QCOMPARE(db.getArgument("channel"), QStringLiteral("0"));
    QCOMPARE(db.getDbTableIndex(), 0);
    QCOMPARE(db.searchDb("mac", "a0b1c2d3e4f5"), QString());
    QVERIFY(!saveMode(db, 9, "Wall", layout(9, 10)));
    QCOMPARE(db.readModeInfo9ch("Wall"), QString());
    // No call above created the file.
    QVERIFY(!QFile::exists(kFile));
}

// Writes grouped by transaction() are seen by the store's own lookups at
// once, reach the file only with commit(), and are kept when the store goes
// with its group still open.
void TstSqliteDb::groupedWrites()
{
    SqliteDb *db = openStore();
    QVERIFY(db);
    QVERIFY(db->transaction());
    // A second transaction() while one is open fails; groups do not nest.
    QVERIFY(!db->transaction());
    QVERIFY(db->insertDb("Dev1", "192.168.1.21", "000000000001", "8234", "", "", ""));
    QVERIFY(db->insertDb("Dev2", "192.168.1.22", "000000000002", "8234", "", "", ""));
    QCOMPARE(db->searchDb("mac", "000000000002"), QStringLiteral("000000000002"));
    // The store's own lookups already count the two uncommitted rows.
    QCOMPARE(db->getDbTableIndex(), 2);
    const QString names = QStringLiteral("select name from device");
    // The raw connection sees nothing before commit().
    QCOMPARE(rawRows(names), QStringList());
    QVERIFY(db->commit());
    // commit() without an open group fails.
    QVERIFY(!db->commit());
    QCOMPARE(rawRows(names), (QStringList{"Dev1", "Dev2"}));

    QVERIFY(db->transaction());
    QVERIFY(db->insertDb("Dev3", "192.168.1.23", "000000000003", "8234", "", "", ""));
    // Deleting the store with a group open still leaves Dev3 in the file, as the raw read below
    // shows.
    delete m_db;
    m_db = nullptr;
    QCOMPARE(rawRows(names), (QStringList{"Dev1", "Dev2", "Dev3"}));
}

void TstSqliteDb::devicesKeepInsertionOrder()
{
    SqliteDb *db = openStore();
    QVERIFY(db);
    QVERIFY(db->insertDb("Dev1", "192.168.1.21", "000000000001", "1500", "", "", ""));
    QVERIFY(db->insertDb("Dev2", "192.168.1.22", "000000000002", "1500", "", "", ""));
    QVERIFY(db->insertDb("Dev3", "192.168.1.23", "000000000003", "1500", "", "", ""));

    // Rewriting by MAC changes every column, keeps the row's place, adds nothing.
    QVERIFY(db->insertDb("Hall", "10.0.0.9", "000000000002", "", "m", "d", "r"));
    // Rows are addressed by their 1-based position in insertion order; the rewritten row stays at
    // position 2.
    QCOMPARE(db->getDbTableIndex(), 3);
    QCOMPARE(db->getInfoDb("name", 2), QStringLiteral("Hall"));
    QCOMPARE(db->getInfoDb("ip", 2), QStringLiteral("10.0.0.9"));
    // A port written as empty reads back empty.
    QCOMPARE(db->getInfoDb("port", 2), QString());
    QCOMPARE(db->getInfoDb("reso", 2), QStringLiteral("r"));
    QCOMPARE(db->getInfoDb("name", 3), QStringLiteral("Dev3"));

    QVERIFY(db->updateDb("Dev1b", "192.168.1.31", "000000000001", "01500", "", "", ""));
    QCOMPARE(db->getInfoDb("name", 1), QStringLiteral("Dev1b"));
    // "01500" reads back as 1500: the port column is declared integer, so SQLite stores the
    // number.
    QCOMPARE(db->getInfoDb("port", 1), QStringLiteral("1500"));
    // updateDb with an unknown MAC fails and adds nothing, unlike insertDb.
    QVERIFY(!db->updateDb("Nobody", "1.2.3.4", "0000000000ff", "", "", "", ""));
    QCOMPARE(db->getDbTableIndex(), 3);

    // Deleting the first leaves the others in their order; a name held by
    // several rows removes them all; an unknown name changes nothing.
    QVERIFY(db->deleteDb("Dev1b"));
    QCOMPARE(db->getInfoDb("name", 1), QStringLiteral("Hall"));
    QCOMPARE(db->getInfoDb("name", 2), QStringLiteral("Dev3"));
    QVERIFY(db->insertDb("Dev3", "192.168.1.24", "000000000004", "1500", "", "", ""));
    // Deleting an unknown name still reports success.
    QVERIFY(db->deleteDb("Nobody"));
    QCOMPARE(db->getDbTableIndex(), 3);
    // Removes both rows named Dev3: 3 rows minus 2 leaves 1.
    QVERIFY(db->deleteDb("Dev3"));
    QCOMPARE(db->getDbTableIndex(), 1);
    QCOMPARE(db->getInfoDb("mac", 1), QStringLiteral("000000000002"));
}

void TstSqliteDb::deviceLookups_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");

    // search answers the searched value when a row matches and empty otherwise; mac and ip look up
    // by name; info reads a column at a 1-based position.
    QTest::newRow("search by mac") << "search" << "mac" << "a0b1c2d3e4f6" << 0 << "a0b1c2d3e4f6";
    QTest::newRow("search by name, any case of column") << "search" << "NAME" << "Dev2" << 0 << "Dev2";
    QTest::newRow("search is case sensitive") << "search" << "name" << "dev2" << 0 << "";
    QTest::newRow("search port by its number") << "search" << "port" << "1500" << 0 << "1500";
    QTest::newRow("search of a missing name") << "search" << "name" << "Dev9" << 0 << "";
    QTest::newRow("mac by name") << "mac" << "" << "Dev2" << 0 << "a0b1c2d3e4f6";
    // With two rows named Twin, the first one inserted answers.
    QTest::newRow("mac of the first of two rows") << "mac" << "" << "Twin" << 0 << "a0b1c2d3e4f7";
    QTest::newRow("ip by name") << "ip" << "" << "Dev1" << 0 << "192.168.1.20";
    QTest::newRow("ip of a missing name") << "ip" << "" << "Dev9" << 0 << "";
    QTest::newRow("info first row") << "info" << "ip" << "" << 1 << "192.168.1.20";
    // Column names match regardless of case, here "Mac".
    QTest::newRow("info last row") << "info" << "Mac" << "" << 4 << "a0b1c2d3e4f8";
    // Positions run 1 to 4 over the four rows, so 0, -1 and 5 are out of range.
    QTest::newRow("info index 0") << "info" << "name" << "" << 0 << "";
    QTest::newRow("info negative index") << "info" << "name" << "" << -1 << "";
    QTest::newRow("info one past the end") << "info" << "name" << "" << 5 << "";
}

void TstSqliteDb::deviceLookups()
{
    QFETCH(QString, call);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(int, index);
    QFETCH(QString, expected);

    SqliteDb *db = openStore();
    QVERIFY(db);
    QVERIFY(db->insertDb("Dev1", "192.168.1.20", "a0b1c2d3e4f5", "1500", "", "", ""));
    QVERIFY(db->insertDb("Dev2", "192.168.1.21", "a0b1c2d3e4f6", "1500", "", "", ""));
    QVERIFY(db->insertDb("Twin", "192.168.1.22", "a0b1c2d3e4f7", "1500", "", "", ""));
    QVERIFY(db->insertDb("Twin", "192.168.1.23", "a0b1c2d3e4f8", "1500", "", "", ""));

    QString answer;
    if (call == "search")
        answer = db->searchDb(column, value);
    else if (call == "mac")
        answer = db->getMacDb(value);
    else if (call == "ip")
        answer = db->getDeviceIpDb(value);
    else
        answer = db->getInfoDb(column, index);
    QCOMPARE(answer, expected);
}

void TstSqliteDb::deviceWriteRules()
{
    SqliteDb *db = openStore();
    QVERIFY(db);
    // Without a MAC there is no key: nothing is stored.
    QVERIFY(!db->insertDb("Dev1", "192.168.1.20", "", "1500", "", "", ""));
    QVERIFY(!db->updateDb("Dev1", "192.168.1.20", QString(), "1500", "", "", ""));
    QCOMPARE(db->getDbTableIndex(), 0);

    // Twice the same new MAC: one row with the second call's values.
    QVERIFY(db->insertDb("A", "192.168.1.20", "a0b1c2d3e4f5", "1500", "", "", ""));
    QVERIFY(db->insertDb("B", "192.168.1.30", "a0b1c2d3e4f5", "", "", "", ""));
    // The second insert with the same MAC replaced every column, port included with an empty
    // value.
    QCOMPARE(rawRows("select name, ip, mac, port from device"), QStringList{"B|192.168.1.30|a0b1c2d3e4f5|"});

    // Rows with an empty name exist only if written so; the empty name deletes them.
    QVERIFY(db->insertDb("", "192.168.1.40", "a0b1c2d3e4f9", "1500", "", "", ""));
    QVERIFY(db->deleteDb(""));
    QCOMPARE(db->getDbTableIndex(), 1);
}

void TstSqliteDb::settingsRow()
{
    SqliteDb *db = openStore();
    QVERIFY(db);
    // Updating fails while there is no row to update, and adds none.
    QVERIFY(!db->updateArgument("block", "1"));
    QCOMPARE(rawRows("select count(*) from argument"), QStringList{"0"});

    // Reading a setting on a file without the row creates the row with "0" in both columns and
    // answers "0".
    QCOMPARE(db->getArgument("channel"), QStringLiteral("0"));
    QVERIFY(db->searchArgument());
    QCOMPARE(db->getArgument("block"), QStringLiteral("0"));
    QCOMPARE(rawRows("select channel, block from argument"), QStringList{"0|0"});

    // With the row present, insertArgument sets the column, matched regardless of case ("Block").
    QVERIFY(db->insertArgument("Block", "1"));
    QCOMPARE(db->getArgument("block"), QStringLiteral("1"));
    QCOMPARE(db->getArgument("channel"), QStringLiteral("0"));
    QVERIFY(db->updateArgument("channel", ""));
    // An empty stored value reads back as "0"; the raw row shows it is stored empty.
    QCOMPARE(db->getArgument("channel"), QStringLiteral("0"));
    QCOMPARE(rawRows("select channel, block from argument"), QStringList{"|1"});

    // rowid is not a settings column and is refused.
    QVERIFY(!db->insertArgument("rowid", "5"));
    QCOMPARE(db->getArgument("rowid"), QStringLiteral("0"));

    // Without the row, and the file refusing to take one: the store's
    // reason is kept for the caller.
    QVERIFY(rawExec({"delete from argument",
                     "create trigger refuse before insert on argument begin select raise(abort, 'refused'); end"}));
    QVERIFY(!db->insertArgument("channel", "1"));
    // The trigger's raise message reaches lastError() unchanged.
    QCOMPARE(db->lastError(), QStringLiteral("refused"));
    QCOMPARE(rawRows("select count(*) from argument"), QStringList{"0"});
}

void TstSqliteDb::modes_data()
{
    QTest::addColumn<int>("ch");
    QTest::newRow("4 channels") << 4;
    QTest::newRow("9 channels") << 9;
}

void TstSqliteDb::modes()
{
    QFETCH(int, ch);
    // The other set also gets a layout named Second, to show that the two sets never mix.
    const int other = ch == 4 ? 9 : 4;
    SqliteDb *db = openStore();
    QVERIFY(db);

    QVERIFY(saveMode(*db, ch, "First", layout(ch, 10)));
    QVERIFY(saveMode(*db, ch, "Second", layout(ch, 20)));
    QVERIFY(saveMode(*db, ch, "Third", layout(ch, 30)));
    QVERIFY(saveMode(*db, other, "Second", layout(other, 90)));
    QCOMPARE(modeCount(*db, ch), 3);
    QCOMPARE(modeNames(*db, ch), (QStringList{"First", "Second", "Third"}));

    QCOMPARE(modeInfo(*db, ch, "Second"), layoutText(ch, "Second", 20));
    // Name, two preview values and four per window: 3 + 16 = 19 fields for four channels, 3 + 36 =
    // 39 for nine.
    QCOMPARE(modeInfo(*db, ch, "Second").split(',').size(), 3 + 4 * ch);
    // The pattern covers either set's prefix, 4ch or 9ch.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\dch read mode info= \"\"$"));
    QCOMPARE(modeInfo(*db, ch, "Missing"), QString());
    QCOMPARE(modeSearch(*db, ch, "name", "Third"), QStringLiteral("Third"));
    // Empty because the value matches case-sensitively: "third" against "Third".
    QCOMPARE(modeSearch(*db, ch, "NAME", "third"), QString());
    QCOMPARE(modeSearch(*db, ch, "disp_w", "800"), QString());
    // Third was saved with base 30, so its first window x is 30.
    QCOMPARE(modeAt(*db, ch, "ch1_x", 3), QStringLiteral("30"));
    QCOMPARE(modeAt(*db, ch, "name", 0), QString());
    // Positions run 1 to 3 here; 0 and 4 answer empty.
    QCOMPARE(modeAt(*db, ch, "name", 4), QString());

    // Saving under a stored name rewrites that row in place.
    QVERIFY(saveMode(*db, ch, "Second", layout(ch, 50)));
    QCOMPARE(modeCount(*db, ch), 3);
    // The rewrite keeps Second at position 2.
    QCOMPARE(modeAt(*db, ch, "name", 2), QStringLiteral("Second"));
    QCOMPARE(modeInfo(*db, ch, "Second"), layoutText(ch, "Second", 50));
    QVERIFY(!updateMode(*db, ch, "Missing", layout(ch, 60)));
    QVERIFY(updateMode(*db, ch, "Third", layout(ch, 70)));
    // Third updated with base 70, so ch1_y is base + 1 = 71.
    QCOMPARE(modeAt(*db, ch, "ch1_y", 3), QStringLiteral("71"));
    QCOMPARE(modeCount(*db, ch), 3);

    // Deleting a missing name succeeds and changes nothing.
    QVERIFY(deleteMode(*db, ch, "Missing"));
    QVERIFY(deleteMode(*db, ch, "First"));
    // Positions close up once First is gone.
    QCOMPARE(modeAt(*db, ch, "name", 1), QStringLiteral("Second"));
    QCOMPARE(modeAt(*db, ch, "name", 2), QStringLiteral("Third"));
    QCOMPARE(modeCount(*db, ch), 2);
    QCOMPARE(modeNames(*db, other), QStringList{"Second"});

    // The other channel count's layout of the same name is untouched.
    QVERIFY(deleteMode(*db, ch, "Second"));
    QCOMPARE(modeInfo(*db, other, "Second"), layoutText(other, "Second", 90));
}

void TstSqliteDb::modeNameRules_data()
{
    QTest::addColumn<int>("ch");
    QTest::addColumn<QString>("name");
    // A null and an empty string are both tried.
    QTest::newRow("4ch empty") << 4 << QString();
    QTest::newRow("9ch empty") << 9 << QString("");
    // Names containing a comma are refused; readModeInfo joins its fields with commas.
    QTest::newRow("4ch comma") << 4 << QString("left,right");
    QTest::newRow("9ch trailing comma") << 9 << QString("wall,");
}

void TstSqliteDb::modeNameRules()
{
    QFETCH(int, ch);
    QFETCH(QString, name);
    SqliteDb *db = openStore();
    QVERIFY(db);
    QVERIFY(!saveMode(*db, ch, name, layout(ch, 10)));
    QCOMPARE(modeCount(*db, ch), 0);

    // A row of that name already in the file (written by other means) is not rewritten.
    const QString table = QStringLiteral("self_define_%1ch").arg(ch);
    // The name is pasted straight into the SQL; none of these names holds an apostrophe.
    QVERIFY(rawExec({"insert into " + table + " (name, disp_w) values ('" + name + "', '1')"}));
    QVERIFY(!saveMode(*db, ch, name, layout(ch, 10)));
    QVERIFY(!updateMode(*db, ch, name, layout(ch, 10)));
    // disp_w still reads 1, so neither call wrote to the row.
    QCOMPARE(rawRows("select disp_w from " + table), QStringList{"1"});
}

void TstSqliteDb::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Six significant digits, exponent form when the decimal exponent is below -4 or at least 6,
    // trailing zeros dropped, exponent written without padding.
    QTest::newRow("rounded to six digits") << 1234.5678 << "1234.57";
    QTest::newRow("two thirds") << 2.0 / 3.0 << "0.666667";
    QTest::newRow("whole") << 100.0 << "100";
    QTest::newRow("half") << 0.5 << "0.5";
    QTest::newRow("six integer digits") << 123456.7 << "123457";
    QTest::newRow("seven digits") << 1234567.0 << "1.23457e+6";
    QTest::newRow("rounds up to a million") << 999999.5 << "1e+6";
    QTest::newRow("small") << 0.00001 << "1e-5";
    QTest::newRow("smallest plain") << 0.0001 << "0.0001";
    QTest::newRow("negative") << -10.1234567 << "-10.1235";
    QTest::newRow("three-digit exponent") << 1.5e-100 << "1.5e-100";
    QTest::newRow("zero") << 0.0 << "0";
}

void TstSqliteDb::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    SqliteDb *db = openStore();
    QVERIFY(db);
    QVector<double> v = layout(9, 1);
    // v[2] is ch1_x, the first window value after the two preview numbers.
    v[2] = value;
    QVERIFY(saveMode(*db, 9, "N", v));
    QCOMPARE(db->getModeInfoDb9ch("ch1_x", 1), text);
    // Field 3 of name,disp_w,disp_h,ch1_x,… is ch1_x.
    QCOMPARE(db->readModeInfo9ch("N").section(',', 3, 3), text);
}

void TstSqliteDb::hostileText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("apostrophe") << "O'Brien's";
    QTest::newRow("double quote") << "say \"hi\"";
    QTest::newRow("statement break") << "x'); drop table device; --";
    QTest::newRow("keywords") << "1 OR 1=1; DELETE FROM self_define_4ch";
    QTest::newRow("question mark and backslash") << "?\\?%_*";
    QTest::newRow("unicode") << QString::fromUtf8("大厅 \u00e9");
}

void TstSqliteDb::hostileText()
{
    QFETCH(QString, text);
    SqliteDb *db = openStore();
    QVERIFY(db);
    QVERIFY(saveMode(*db, 4, "Keep", layout(4, 1)));
    QVERIFY(db->insertDb("Keep", "192.168.1.2", "000000000001", "1500", "", "", ""));

    // The same text goes into every device column, so each lookup below is checked against it
    // while the Keep rows must survive.
    QVERIFY(db->insertDb(text, text, text, text, text, text, text));
    QCOMPARE(db->getDbTableIndex(), 2);
    QCOMPARE(db->searchDb("mac", text), text);
    QCOMPARE(db->searchDb("name", text), text);
    QCOMPARE(db->getMacDb(text), text);
    QCOMPARE(db->getDeviceIpDb(text), text);
    QCOMPARE(db->getInfoDb("reso", 2), text);
    // The same MAC again rewrites that row; the count stays at 2.
    QVERIFY(db->insertDb(text, "10.0.0.1", text, "", "", "", ""));
    QCOMPARE(db->getDbTableIndex(), 2);

    QVERIFY(saveMode(*db, 4, text, layout(4, 5)));
    QCOMPARE(db->searchMode4ch("name", text), text);
    QCOMPARE(db->readModeInfo4ch(text), layoutText(4, text, 5));
    QCOMPARE(db->getModeInfoDb4ch("name", 2), text);
    QVERIFY(db->insertArgument("channel", text));
    QCOMPARE(db->getArgument("channel"), text);

    QVERIFY(db->deleteMode4ch(text));
    QVERIFY(db->deleteDb(text));
    // Only the rows holding the text went; the Keep rows and their values remain.
    QCOMPARE(db->readModeIndex4ch(), 1);
    QCOMPARE(db->getDbTableIndex(), 1);
    QCOMPARE(db->readModeInfo4ch("Keep"), layoutText(4, "Keep", 1));
    QCOMPARE(db->getInfoDb("name", 1), QStringLiteral("Keep"));
}

void TstSqliteDb::namesTheStoreCannotKeep_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("kept");
    // Builds a QString from raw UTF-16 code units, so a row can hold unpaired surrogates and
    // noncharacters.
    auto units = [](std::initializer_list<ushort> list) {
        QString text;
        for (ushort u : list)
            text.append(QChar(u));
        return text;
    };
    // SQLite would give these back altered.
    QTest::newRow("lone high surrogate at the end") << units({'A', 0xD800}) << false;
    QTest::newRow("lone high surrogate before a letter") << units({0xD800, 'A'}) << false;
    QTest::newRow("lone low surrogate") << units({'A', 0xDC00, 'B'}) << false;
    QTest::newRow("U+FFFE") << units({'A', 0xFFFE}) << false;
    QTest::newRow("U+FFFF") << units({'A', 0xFFFF, 'B'}) << false;
    // U+FEFF is refused only at the start of a name; inside one it is kept.
    QTest::newRow("leading U+FEFF") << units({0xFEFF, 'A'}) << false;
    QTest::newRow("U+FEFF alone") << units({0xFEFF}) << false;
    // Near them, and kept exactly.
    QTest::newRow("surrogate pair") << units({'A', 0xD83D, 0xDE00}) << true;
    QTest::newRow("U+FEFF inside") << units({'A', 0xFEFF}) << true;
    QTest::newRow("U+FFFD") << units({'A', 0xFFFD}) << true;
    QTest::newRow("U+FDD0") << units({'A', 0xFDD0}) << true;
    // A supplementary code point written as a surrogate pair, kept as given.
    QTest::newRow("U+1FFFE") << units({'A', 0xD83F, 0xDFFE}) << true;
}

// A name is refused (false, nothing written) when the store could not give
// it back as given; the other names of each set stay as they were.
void TstSqliteDb::namesTheStoreCannotKeep()
{
    QFETCH(QString, name);
    QFETCH(bool, kept);
    SqliteDb *db = openStore();
    QVERIFY(db);
    QVERIFY(db->insertDb("Keep", "192.168.1.2", "000000000001", "1500", "", "", ""));

    // Devices: save a new one, rename the stored one, delete by the name.
    QCOMPARE(db->insertDb(name, "192.168.1.3", "000000000002", "1500", "", "", ""), kept);
    // A refused name adds no row: 1 row (Keep) instead of 2.
    QCOMPARE(db->getDbTableIndex(), kept ? 2 : 1);
    if (kept) {
        QCOMPARE(db->getInfoDb("name", 2), name);
        QCOMPARE(db->searchDb("name", name), name);
    }
    // Renames Keep's row by its MAC; a refused name leaves that row's name and ip as they were.
    QCOMPARE(db->updateDb(name, "192.168.1.4", "000000000001", "1500", "", "", ""), kept);
    QCOMPARE(db->getInfoDb("name", 1), kept ? name : QStringLiteral("Keep"));
    QCOMPARE(db->getInfoDb("ip", 1), kept ? QStringLiteral("192.168.1.4") : QStringLiteral("192.168.1.2"));
    // Deleting by a refused name fails, whereas deleting an absent name (deleteDb("Nobody"))
    // succeeds.
    QCOMPARE(db->deleteDb(name), kept);
    QCOMPARE(db->getDbTableIndex(), kept ? 0 : 1);

    // Both mode sets: save, save again (a rewrite), update, delete.
    for (int ch : {4, 9}) {
        QVERIFY(saveMode(*db, ch, "Keep", layout(ch, 1)));
        QCOMPARE(saveMode(*db, ch, name, layout(ch, 5)), kept);
        // The second save is a rewrite; the count below is 2, not 3.
        QCOMPARE(saveMode(*db, ch, name, layout(ch, 6)), kept);
        QCOMPARE(modeCount(*db, ch), kept ? 2 : 1);
        if (kept)
            QCOMPARE(modeAt(*db, ch, "name", 2), name);
        QCOMPARE(updateMode(*db, ch, name, layout(ch, 7)), kept);
        if (kept)
            QCOMPARE(modeInfo(*db, ch, name), layoutText(ch, name, 7));
        // A refused name fails here too, whereas deleting a missing name succeeds.
        QCOMPARE(deleteMode(*db, ch, name), kept);
        QCOMPARE(modeCount(*db, ch), 1);
        QCOMPARE(modeInfo(*db, ch, "Keep"), layoutText(ch, "Keep", 1));
    }
}

void TstSqliteDb::foreignColumnNames_data()
{
    // Each would select something if it reached a statement.
    QTest::addColumn<QString>("column");
    QTest::newRow("row id") << "rowid";
    QTest::newRow("star") << "*";
    QTest::newRow("two columns") << "name,ip";
    QTest::newRow("trailing blank") << "name ";
    QTest::newRow("expression") << "name||'x'";
    QTest::newRow("subquery") << "(select name from device)";
    QTest::newRow("comment") << "name --";
    QTest::newRow("empty") << "";
}

void TstSqliteDb::foreignColumnNames()
{
    QFETCH(QString, column);
    SqliteDb *db = openStore();
    QVERIFY(db);
    QVERIFY(db->insertDb("Dev1", "192.168.1.20", "a0b1c2d3e4f5", "1500", "", "", ""));
    QVERIFY(saveMode(*db, 4, "Dev1", layout(4, 1)));
    QVERIFY(saveMode(*db, 9, "Dev1", layout(9, 1)));
    QVERIFY(db->insertArgument("channel", "1"));

    // Every call must answer as if the column did not exist: lookups give empty, settings reads
    // give "0" and writes fail.
    QCOMPARE(db->searchDb(column, "Dev1"), QString());
    QCOMPARE(db->getInfoDb(column, 1), QString());
    QCOMPARE(db->searchMode4ch(column, "Dev1"), QString());
    QCOMPARE(db->getModeInfoDb4ch(column, 1), QString());
    QCOMPARE(db->searchMode9ch(column, "Dev1"), QString());
    QCOMPARE(db->getModeInfoDb9ch(column, 1), QString());
    QCOMPARE(db->getArgument(column), QStringLiteral("0"));
    QVERIFY(!db->updateArgument(column, "7"));
    QVERIFY(!db->insertArgument(column, "7"));
    // The settings row is unchanged: channel 1 from insertArgument, block still 0.
    QCOMPARE(rawRows("select channel, block from argument"), QStringList{"1|0"});
}

void TstSqliteDb::brokenStore_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("file is no database") << "garbage";
    QTest::newRow("name taken by a folder") << "folder";
#ifdef Q_OS_UNIX
    // Only on Unix can the current working folder be removed while in use.
    QTest::newRow("working folder removed") << "gone";
#endif
}

void TstSqliteDb::brokenStore()
{
    QFETCH(QString, kind);
    if (kind == "garbage") {
        QFile file(kFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 4096 bytes without an SQLite header make a file that is no database.
        file.write(QByteArray(4096, '\x5a'));
    } else if (kind == "folder") {
        QVERIFY(QDir().mkdir(kFile));
    } else {
        QVERIFY(QDir().mkdir("sub"));
        QVERIFY(QDir::setCurrent("sub"));
        // Removes the folder the process is now in.
        QVERIFY(QDir(m_dir->path()).rmdir("sub"));
    }

    // Kept in m_db so that cleanup() deletes it even when a check below fails.
    m_db = new SqliteDb;
    SqliteDb &db = *m_db;
    // The result of connectDb() is not checked; every call below must fail however the connect
    // went.
    db.connectDb();
    QVERIFY(!db.createDbTable());
    QVERIFY(!db.insertDb("Dev1", "192.168.1.20", "a0b1c2d3e4f5", "1500", "", "", ""));
    QVERIFY(!db.updateDb("Dev1", "192.168.1.20", "a0b1c2d3e4f5", "1500", "", "", ""));
    QVERIFY(!db.deleteDb("Dev1"));
    QCOMPARE(db.getDbTableIndex(), 0);
    QCOMPARE(db.searchDb("mac", "a0b1c2d3e4f5"), QString());
    QCOMPARE(db.getMacDb("Dev1"), QString());
    QCOMPARE(db.getDeviceIpDb("Dev1"), QString());
    QCOMPARE(db.getInfoDb("name", 1), QString());
    QVERIFY(!db.searchArgument());
    QVERIFY(!db.insertArgument("channel", "1"));
    QVERIFY(!db.updateArgument("channel", "1"));
    QCOMPARE(db.getArgument("block"), QStringLiteral("0"));
    for (int ch : {4, 9}) {
        QVERIFY(!saveMode(db, ch, "Wall", layout(ch, 1)));
        QVERIFY(!updateMode(db, ch, "Wall", layout(ch, 1)));
        QVERIFY(!deleteMode(db, ch, "Wall"));
        QCOMPARE(modeCount(db, ch), 0);
        QCOMPARE(modeAt(db, ch, "name", 1), QString());
        QCOMPARE(modeInfo(db, ch, "Wall"), QString());
        QCOMPARE(modeSearch(db, ch, "name", "Wall"), QString());
        QVERIFY(modeNames(db, ch).value(0).startsWith("error: "));
    }
    // Nothing was created under the removed folder.
    if (kind == "gone")
        QVERIFY(!QFile::exists(kFile));
}

void TstSqliteDb::failedLookupIsNotAbsence()
{
    // Tables of an older layout, without the key columns: every lookup fails,
    // and a failed lookup must not pass for "no such row".
    QVERIFY(rawExec({"create table device (label text)", "create table self_define_4ch (label text)",
                     "insert into device values ('Dev1')", "insert into self_define_4ch values ('Wall')"}));
    QVERIFY(openStore());
    // The lookup itself fails here, so the delete fails instead of reporting success as it does
    // for an absent name.
    QVERIFY(!m_db->deleteDb("Dev1"));
    QVERIFY(!m_db->deleteMode4ch("Wall"));
    QVERIFY(!m_db->insertDb("Dev1", "192.168.1.20", "a0b1c2d3e4f5", "1500", "", "", ""));
    QVERIFY(!saveMode(*m_db, 4, "Wall", layout(4, 1)));
    // Still one row, and Dev1 untouched.
    QCOMPARE(m_db->getDbTableIndex(), 1);
    QCOMPARE(rawRows("select * from device"), QStringList{"Dev1"});
    // A list that cannot be read is not an empty one.
    QCOMPARE(m_db->readModeIndex4ch(), 1);
    QCOMPARE(modeNames(*m_db, 4), QStringList{"error: no such column: name"});
    // No 9-channel table was written beforehand, and its list reads empty without an error.
    QCOMPARE(modeNames(*m_db, 9), QStringList());
}

namespace {

QStringList deviceRows(const QVariantMap &read)
{
    QStringList rows;
    for (const QVariant &row : read.value("devices").toList()) {
        const QVariantMap device = row.toMap();
        // One "name|ip|mac" string per entry of the "devices" list, in the order given.
        rows << QStringList{device.value("name").toString(), device.value("ip").toString(),
                            device.value("mac").toString()}.join('|');
    }
    return rows;
}

} // namespace

// Each read that tells its failure tells it for every way the file can fail,
// and answers nothing then; one that works gives what the file holds.
void TstSqliteDb::readsTellFailures_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("error"); // the start of the reason; "" when the reads work
    QTest::addColumn<QStringList>("devices");
    QTest::addColumn<QString>("settings"); // "channel|block"
    QTest::addColumn<QString>("mode");

    const QString wall = layoutText(4, "Wall", 1);
    // Both rows named Dev1 are listed; the list keeps duplicate names.
    QTest::newRow("works") << "rows" << "" << QStringList{"Dev1|192.168.1.20|a0b1c2d3e4f5",
                                                        "Dev1|192.168.1.21|a0b1c2d3e4f6"}
                           << "1|0" << wall;
    // With no settings row, readSettings answers 0 for both fields.
    QTest::newRow("works, no settings row") << "empty" << "" << QStringList() << "0|0" << "";
    // The "closed" setup skips connectDb(), so the store has no open file.
    QTest::newRow("store not open") << "closed" << "the store file is not open" << QStringList() << "0|0" << "";
    QTest::newRow("tables without their columns") << "older" << "no such column" << QStringList() << "0|0"
                                                  << "";
    QTest::newRow("file is no database") << "garbage" << "file is not a database" << QStringList() << "0|0"
                                         << "";
}

void TstSqliteDb::readsTellFailures()
{
    QFETCH(QString, setup);
    QFETCH(QString, error);
    QFETCH(QStringList, devices);
    QFETCH(QString, settings);
    QFETCH(QString, mode);

    if (setup == "older") {
        QVERIFY(rawExec({"create table device (label text)", "create table argument (label text)",
                         "create table self_define_4ch (label text)", "insert into device values ('Dev1')"}));
    } else if (setup == "garbage") {
        QFile file(kFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '\x5a'));
    }
    m_db = new SqliteDb;
    SqliteDb &db = *m_db;
    if (setup != "closed") {
        db.connectDb();
        db.createDbTable();
    }
    if (setup == "rows") {
        // One name twice, as a file may hold it.
        QVERIFY(db.insertDb("Dev1", "192.168.1.20", "a0b1c2d3e4f5", "1500", "", "", ""));
        QVERIFY(db.insertDb("Dev1", "192.168.1.21", "a0b1c2d3e4f6", "1500", "", "", ""));
        QVERIFY(db.insertArgument("channel", "1"));
        QVERIFY(saveMode(db, 4, "Wall", layout(4, 1)));
    }
    // A write's failure stays the caller's to read after a read that works.
    QVERIFY(!db.insertDb("", "192.168.1.30", "", "", "", "", ""));
    const QString writeReason = db.lastError();

    const QVariantMap read = db.readDevices();
    const QVariantMap chosen = db.readSettings();
    const QVariantMap stored = db.readMode4ch("Wall");
    // The three reads agree: all start their reason with the expected text, or all succeed with no
    // error.
    for (const QVariantMap &answer : {read, chosen, stored}) {
        const QString reason = answer.value("error").toString();
        if (error.isEmpty())
            QCOMPARE(reason, QString());
        else
            QVERIFY2(reason.startsWith(error), qPrintable(reason));
    }
    QCOMPARE(deviceRows(read), devices);
    QCOMPARE(chosen.value("channel").toString() + '|' + chosen.value("block").toString(), settings);
    QCOMPARE(stored.value("info").toString(), mode);
    if (error.isEmpty()) {
        // Reads that succeed leave lastError() as the failed write set it.
        QCOMPARE(db.lastError(), writeReason);
        // The settings row is there now, as getArgument leaves it.
        QCOMPARE(rawRows("select count(*) from argument"), QStringList{"1"});
        // A missing mode is not an error: the read succeeds with no reason given.
        QCOMPARE(db.readMode4ch("Nothing").value("error").toString(), QString());
    }
}

// Two devices under one name: deleting one by its MAC leaves the other.
void TstSqliteDb::deleteByMacLeavesNamesakes()
{
    SqliteDb *db = openStore();
    QVERIFY(db);
    QVERIFY(db->insertDb("Dev1", "192.168.1.20", "a0b1c2d3e4f5", "1500", "", "", ""));
    QVERIFY(db->insertDb("Dev1", "192.168.1.21", "a0b1c2d3e4f6", "1500", "", "", ""));
    QVERIFY(db->insertDb("Dev2", "192.168.1.22", "a0b1c2d3e4f7", "1500", "", "", ""));
    QVERIFY(db->deleteDeviceMac("a0b1c2d3e4f5"));
    QCOMPARE(rawRows("select name, mac from device"), (QStringList{"Dev1|a0b1c2d3e4f6", "Dev2|a0b1c2d3e4f7"}));
    // Gone already: nothing to do.
    QVERIFY(db->deleteDeviceMac("a0b1c2d3e4f5"));
    // No key: nothing is deleted, and the caller is told why.
    QVERIFY(!db->deleteDeviceMac(""));
    QVERIFY(!db->lastError().isEmpty());
    // Two rows remain: the empty MAC deleted nothing.
    QCOMPARE(db->getDbTableIndex(), 2);
}

QTEST_GUILESS_MAIN(TstSqliteDb)

#include "tst_sqlitedb.moc"

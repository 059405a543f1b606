/*
 * Keeps the program's devices, its two settings (channel, block) and its named 4- and 9-window
 * layouts in an SQLite file on Qt's default connection, and answers the interface's reads and
 * writes of them. Every statement goes through StoreWait::current().run, mostly by way of
 * prepareAndRun, and the reason of a failure is kept in one shared text that each public writer
 * clears first and lastError returns. Writers look their key up first with a three-way Lookup, so
 * a failing store is never taken for an empty one, and then update or insert. transaction and
 * commit group writes under "begin immediate". Reads that return a map carry an "error" entry and
 * leave the last write's reason in place.
 */
#include "sqlitedb.h"
#include "storewait.h"

#include <QDebug>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

namespace {

// Only these table names and the fixed column lists are ever placed into statement text; every
// value from a caller is bound to a "?".
const char kDeviceTable[] = "device";
const char kArgumentTable[] = "argument";
const char kMode4chTable[] = "self_define_4ch";
const char kMode9chTable[] = "self_define_9ch";

// The connection's password is configuration, not code; the driver ignores
// it, and it is never written to the log.
const char kPasswordKey[] = "store/dbPassword";

// Qt's name of the default connection as a QString, so every lookup here finds the connection that
// connectDb makes.
QString defaultConnectionName()
{
    return QString::fromLatin1(QSqlDatabase::defaultConnection);
}

// The columns of a layout table in storage order: name, disp_w, disp_h, then x, y, w, h of each
// window. 4 windows give 3 + 16 = 19 names and 9 give 39. modeRowValues fills them in this same
// order, so both must change together.
QStringList modeColumns(int windows)
{
    QStringList columns{QStringLiteral("name"), QStringLiteral("disp_w"), QStringLiteral("disp_h")};
    for (int n = 1; n <= windows; ++n) {
        // Gives ch1_x, ch1_y, ch1_w, ch1_h, then ch2_x and so on.
        for (const char *field : {"x", "y", "w", "h"})
            columns << QStringLiteral("ch%1_%2").arg(n).arg(QLatin1String(field));
    }
    return columns;
}

const QStringList &deviceColumns()
{
    // The device table's columns as createDbTable makes them; searchDb and getInfoDb accept only
    // these names.
    static const QStringList columns{
        QStringLiteral("name"), QStringLiteral("ip"), QStringLiteral("mac"), QStringLiteral("port"),
        QStringLiteral("mode"), QStringLiteral("define_num"), QStringLiteral("reso")};
    return columns;
}

const QStringList &argumentColumns()
{
    // The argument table holds these two settings in one row.
    static const QStringList columns{QStringLiteral("channel"), QStringLiteral("block")};
    return columns;
}

const QStringList &mode4chColumns()
{
    // Built once, on first use, and shared by every later call.
    static const QStringList columns = modeColumns(4);
    return columns;
}

const QStringList &mode9chColumns()
{
    static const QStringList columns = modeColumns(9);
    return columns;
}

// A column name from the caller only selects one of the table's own names;
// the statement is always built from that canonical name.
QString canonicalColumn(const QStringList &columns, const QString &name)
{
    // Case is ignored, so "CHANNEL" selects "channel"; an unknown name gives a null text, which
    // each caller takes as a refusal before any statement runs.
    for (const QString &column : columns) {
        if (column.compare(name, Qt::CaseInsensitive) == 0)
            return column;
    }
    return QString();
}

// A null QString would be bound as SQL NULL, which never equals anything.
QVariant textValue(const QString &text)
{
    return text.isNull() ? QVariant(QString::fromLatin1("")) : QVariant(text);
}

QString numberText(double value)
{
    // Six significant digits: 1280 gives "1280", 0.1234567 gives "0.123457" and 0.00001 gives
    // "1e-05" before the loop below makes it "1e-5". The store keeps every layout number as this
    // text.
    QString text = QString::number(value, 'g', 6);
    // Exponents are written without leading zeros: 1e-5, not 1e-05.
    const int e = text.indexOf(QLatin1Char('e'));
    // e + 2 skips the "e" and its sign; the loop keeps the last digit, so "1e+00" becomes "1e+0",
    // never "1e+".
    if (e >= 0 && e + 2 < text.size()) {
        int digits = e + 2;
        // Zeros are removed one at a time at the same index, so "1e-005" would lose both leading
        // zeros.
        while (digits < text.size() - 1 && text.at(digits) == QLatin1Char('0'))
            text.remove(digits, 1);
    }
    return text;
}

// database(name, false) only looks the connection up and never opens it, so a closed store stays
// closed here.
bool storeOpen()
{
    return QSqlDatabase::contains(defaultConnectionName())
        && QSqlDatabase::database(defaultConnectionName(), false).isOpen();
}

// Why the last statement that failed since the caller's last write began
// failed, in the store's own words.
QString &failureReason()
{
    // One reason for the whole program, shared by every SqliteDb and every helper here.
    static QString reason;
    return reason;
}

// SQLite's own words ("database is locked"), without the driver's addition.
QString errorText(const QSqlError &error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

void noteFailure(const QString &reason)
{
    // A failure never leaves the reason empty, because readReason and the interface take an empty
    // reason to mean success.
    failureReason() = reason.isEmpty() ? QStringLiteral("unknown error") : reason;
    qDebug().noquote() << "store statement failed:" << failureReason();
}

void noteFailure(const QSqlError &error)
{
    // StoreWait::current() gets the error itself; the text reason is then kept as for any other
    // failure.
    StoreWait::current().noteFailure(error);
    noteFailure(errorText(error));
}

bool prepareAndRun(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    // Prepare, bind and exec form one callable handed to the store's wait, so each call of it
    // prepares and binds afresh. Values are bound in order, one per "?", so the list must match
    // the marks of the statement.
    const bool done = StoreWait::current().run(query, [&] {
        if (!query.prepare(sql))
            return false;
        for (const QVariant &value : values)
            query.addBindValue(value);
        return query.exec();
    });
    // The query's own error is the reason, whether prepare or exec failed.
    if (!done)
        noteFailure(errorText(query.lastError()));
    return done;
}

bool storeOpenOrNoted()
{
    if (storeOpen())
        return true;
    noteFailure(QStringLiteral("the store file is not open"));
    return false;
}

// For statements whose rows are not read: writes, "begin immediate", "commit". A closed store is
// refused with a reason noted.
bool runStatement(const QString &sql, const QVariantList &values = QVariantList())
{
    if (!storeOpenOrNoted())
        return false;
    QSqlQuery query(QSqlDatabase::database(defaultConnectionName(), false));
    return prepareAndRun(query, sql, values);
}

// Writers must tell "no such row" from "could not look", so a failing store
// is never mistaken for an empty one.
enum class Lookup { Found, Absent, Failed };

// Gives column 0 of the first row as text. value is cleared first, so Absent and Failed both leave
// it empty and callers that ignore the result simply read an empty text.
Lookup firstValue(const QString &sql, const QVariantList &values, QString *value)
{
    value->clear();
    if (!storeOpenOrNoted())
        return Lookup::Failed;
    QSqlQuery query(QSqlDatabase::database(defaultConnectionName(), false));
    if (!prepareAndRun(query, sql, values))
        return Lookup::Failed;
    // next() also ends at an error; only a clean end of rows means Absent.
    if (!query.next()) {
        if (query.lastError().type() == QSqlError::NoError)
            return Lookup::Absent;
        noteFailure(query.lastError());
        return Lookup::Failed;
    }
    *value = query.value(0).toString();
    return Lookup::Found;
}

// Looks a key up in its own column; present means a row holds exactly that text.
Lookup keyLookup(const QString &table, const QString &column, const QString &key)
{
    QString found;
    // The column is both selected and compared, so a Found row also gives back the stored key for
    // the exact comparison below.
    const Lookup result = firstValue(
        QStringLiteral("select %1 from %2 where %1 = ?").arg(column, table), {textValue(key)}, &found);
    if (result == Lookup::Found && found != key)
        return Lookup::Absent;
    return result;
}

// A forward-only query has no size, so the rows are stepped through and counted. A closed store or
// a failed select gives 0, like an empty table, and a closed store notes no reason here.
int rowCount(const QString &table)
{
    if (!storeOpen())
        return 0;
    QSqlQuery query(QSqlDatabase::database(defaultConnectionName(), false));
    query.setForwardOnly(true);
    if (!prepareAndRun(query, QStringLiteral("select 1 from %1").arg(table), {}))
        return 0;
    int count = 0;
    while (query.next())
        ++count;
    return count;
}

// index counts from 1 in the order the select returns rows; no order is asked for. An index of 0,
// past the last row or on a closed store gives a null text.
QString valueAtIndex(const QString &table, const QString &column, int index)
{
    if (index < 1 || !storeOpen())
        return QString();
    QSqlQuery query(QSqlDatabase::database(defaultConnectionName(), false));
    query.setForwardOnly(true);
    if (!prepareAndRun(query, QStringLiteral("select %1 from %2").arg(column, table), {}))
        return QString();
    for (int row = 1; query.next(); ++row) {
        if (row == index)
            return query.value(0).toString();
    }
    return QString();
}

// SQLite keeps text as UTF-8: a lone surrogate half, U+FFFE and U+FFFF
// come back as U+FFFD and a leading U+FEFF is taken for a byte-order mark
// and dropped. A name holding one would not read back as given, so it could
// neither be found nor deleted again; it is no key.
bool storeKeepsText(const QString &text)
{
    // Only a leading U+FEFF is refused; one further on is kept.
    if (text.startsWith(QChar(0xFEFF)))
        return false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            return false;
        // A high half followed by a low half is one character and is skipped as a pair; either
        // half alone refuses the text.
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

// The interface splits a stored layout at ",", so a comma in a name would
// shift every field after it; an empty name is no key at all.
bool modeNameStorable(const QString &name)
{
    // Example: "Hall,2" is refused, and so is "".
    return !name.isEmpty() && !name.contains(QLatin1Char(',')) && storeKeepsText(name);
}

// The name first, then each number as numberText, matching modeColumns' order; an 18-number
// 4-window list gives 19 values.
QVariantList modeRowValues(const QString &name, const QVector<double> &numbers)
{
    QVariantList values{textValue(name)};
    for (double number : numbers)
        values << numberText(number);
    return values;
}

// Only a name already stored is updated: for 4 windows 18 numbers + 1 name must equal the 19
// columns. Every column is set, the name included, and the name is bound once more for the where.
bool updateMode(const QString &table, const QStringList &columns, const QString &name,
                const QVector<double> &numbers)
{
    if (!modeNameStorable(name) || numbers.size() + 1 != columns.size())
        return false;
    // Both Absent and Failed end here with false; only Failed has a reason noted.
    if (keyLookup(table, QStringLiteral("name"), name) != Lookup::Found)
        return false;
    QStringList assignments;
    for (const QString &column : columns)
        assignments << column + QStringLiteral(" = ?");
    QVariantList values = modeRowValues(name, numbers);
    values << textValue(name);
    return runStatement(
        QStringLiteral("update %1 set %2 where name = ?").arg(table, assignments.join(QStringLiteral(", "))),
        values);
}

// A stored name is updated in place, a new one inserted, so a name has one row as long as every
// write comes through here. A failed lookup writes nothing.
bool saveMode(const QString &table, const QStringList &columns, const QString &name,
              const QVector<double> &numbers)
{
    if (!modeNameStorable(name) || numbers.size() + 1 != columns.size())
        return false;
    switch (keyLookup(table, QStringLiteral("name"), name)) {
    case Lookup::Failed:
        return false;
    case Lookup::Found:
        return updateMode(table, columns, name, numbers);
    case Lookup::Absent:
        break;
    }
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return runStatement(QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                        modeRowValues(name, numbers));
}

// A key not stored counts as deleted and gives true. Every row holding the key is deleted, so a
// name shared by two devices removes both. A key the store cannot keep is refused without a reason
// noted.
bool deleteByKey(const QString &table, const QString &column, const QString &key)
{
    if (!storeKeepsText(key))
        return false;
    switch (keyLookup(table, column, key)) {
    case Lookup::Failed:
        return false;
    case Lookup::Absent:
        return true;
    case Lookup::Found:
        break;
    }
    return runStatement(QStringLiteral("delete from %1 where %2 = ?").arg(table, column), {textValue(key)});
}

// Every column of the first row with that name, as stored text, joined with ","; for 4 windows 19
// fields, name first. An absent name and a failure both give a null text; only the failure notes a
// reason.
QString modeInfo(const QString &table, const QString &name)
{
    if (!storeOpenOrNoted())
        return QString();
    QSqlQuery query(QSqlDatabase::database(defaultConnectionName(), false));
    query.setForwardOnly(true);
    if (!prepareAndRun(query, QStringLiteral("select * from %1 where name = ?").arg(table), {textValue(name)}))
        return QString();
    if (!query.next()) {
        if (query.lastError().type() != QSqlError::NoError)
            noteFailure(query.lastError());
        return QString();
    }
    QStringList fields;
    const int count = query.record().count();
    for (int i = 0; i < count; ++i)
        fields << query.value(i).toString();
    return fields.join(QLatin1Char(','));
}

// Runs a read that tells its failure: gives the store's reason, "" when it
// worked. A read that works leaves the last write's reason as it was.
QString readReason(const std::function<void()> &read)
{
    // Example: a write failed with "database is locked" and this read works: lastError still says
    // "database is locked". If the read fails, its reason replaces the write's and is returned.
    const QString writeReason = failureReason();
    failureReason().clear();
    read();
    const QString error = failureReason();
    if (error.isEmpty())
        failureReason() = writeReason;
    return error;
}

// Steps through the rows of a select, noting a failure on the way.
bool eachRow(const QString &sql, const std::function<void(const QSqlQuery &)> &take)
{
    // take sees each row as it comes, so a failure part way leaves some rows already taken;
    // callers clear what they gathered when the result is false.
    if (!storeOpenOrNoted())
        return false;
    QSqlQuery query(QSqlDatabase::database(defaultConnectionName(), false));
    query.setForwardOnly(true);
    if (!prepareAndRun(query, sql, {}))
        return false;
    while (query.next())
        take(query);
    // The loop also ends at an error, which decides the result here.
    if (query.lastError().type() == QSqlError::NoError)
        return true;
    noteFailure(query.lastError());
    return false;
}

QVariantMap modeNames(const QString &table)
{
    QStringList names;
    const QString error = readReason([&] {
        eachRow(QStringLiteral("select name from %1").arg(table),
                [&](const QSqlQuery &query) { names << query.value(0).toString(); });
    });
    // Rows taken before a failure are dropped, so the names are all or none.
    if (!error.isEmpty())
        names.clear();
    // The interface gets the list under "names" and the reason under "error", "" when the read
    // worked.
    return {{QStringLiteral("names"), names}, {QStringLiteral("error"), error}};
}

QVariantMap modeLayout(const QString &table, const QString &name)
{
    QString info;
    const QString error = readReason([&] { info = modeInfo(table, name); });
    return {{QStringLiteral("info"), info}, {QStringLiteral("error"), error}};
}

QString modeSearch(const QString &table, const QStringList &columns, const QString &columnName,
                   const QString &value)
{
    // The column name is checked against the layout columns before it enters the statement; an
    // unknown one gives a null text without any statement.
    const QString column = canonicalColumn(columns, columnName);
    if (column.isEmpty())
        return QString();
    QString found;
    // The lookup's result is not kept: a failure and no match both leave found empty.
    firstValue(QStringLiteral("select name from %1 where %2 = ?").arg(table, column), {textValue(value)}, &found);
    // Only the name is selected, so any other column reads as empty.
    return column == QLatin1String("name") ? found : QString();
}

QString columnAtIndex(const QString &table, const QStringList &columns, const QString &columnName, int index)
{
    const QString column = canonicalColumn(columns, columnName);
    if (column.isEmpty())
        return QString();
    return valueAtIndex(table, column, index);
}

// "create table if not exists" leaves an existing table as it is, so these text columns only shape
// a table made the first time. For 4 windows the statement ends after ch4_h with ");".
QString layoutTableStatement(const QString &table, int windows)
{
    const QString wideGap(23, QLatin1Char(' '));
    const QString gap(22, QLatin1Char(' '));
    QString sql = QStringLiteral("create table if not exists %1 ( name text,").arg(table) + wideGap
        + QStringLiteral("disp_w text, disp_h text,") + wideGap;
    for (int n = 1; n <= windows; ++n) {
        sql += QStringLiteral("ch%1_x text, ch%1_y text, ch%1_w text, ch%1_h text").arg(n);
        // Each window but the last is followed by "," and the gap; the last closes the column
        // list.
        sql += n < windows ? QStringLiteral(",") + gap : QStringLiteral(");");
    }
    return sql;
}

} // namespace

// connectDb must succeed before any read or write works; until then every helper finds the store
// closed.
SqliteDb::SqliteDb(QObject *parent)
    : QObject(parent)
{
}

SqliteDb::~SqliteDb()
{
    // Closing would roll back writes still grouped.
    if (grouping)
        commit();
    // The default connection stays registered; connectDb replaces it on the next call.
    db.close();
}

// The reason is cleared first, so lastError speaks only of this call. An open group refuses a
// second one without running a statement, and grouping is set only when "begin immediate" worked.
bool SqliteDb::transaction()
{
    failureReason().clear();
    if (grouping)
        return false;
    // The write lock first: waiting for another writer then happens here,
    // with the busy wait that a single statement gets, and not inside the
    // group, where SQLite refuses at once rather than risk a deadlock.
    grouping = runStatement(QStringLiteral("begin immediate"));
    return grouping;
}

// A failed commit is rolled back, so the group ends either way; lastError keeps the commit's
// reason, because rollback puts it back.
bool SqliteDb::commit()
{
    failureReason().clear();
    if (!grouping)
        return false;
    if (runStatement(QStringLiteral("commit"))) {
        grouping = false;
        return true;
    }
    rollback();
    return false;
}

// Does nothing when no group is open.
void SqliteDb::rollback()
{
    if (!grouping)
        return;
    // Cleared before the statement, so even a failed rollback leaves no group marked open.
    grouping = false;
    // SQLite may have undone the group itself after a failed statement;
    // a rollback then finds nothing to undo, which is no failure.
    const QString reason = failureReason();
    QSqlQuery query(QSqlDatabase::database(defaultConnectionName(), false));
    // Run directly, not through StoreWait, and its error is neither checked nor noted.
    query.exec(QStringLiteral("rollback"));
    failureReason() = reason;
}

// Empty after a public write that worked, since each one clears the reason first.
QString SqliteDb::lastError() const
{
    return failureReason();
}

void SqliteDb::beginSharedWait()
{
    StoreWait::current().beginShared();
}

void SqliteDb::endSharedWait()
{
    StoreWait::current().endShared();
}

// The same text rule that insertDb, updateDb and deleteByKey apply, so the interface can test a
// name before trying to store it.
bool SqliteDb::keepsName(const QString &name) const
{
    return storeKeepsText(name);
}

bool SqliteDb::connectDb()
{
    // Let go of our own handle first, so replacing the default connection
    // does not find it still in use.
    db = QSqlDatabase();
    // The default connection of an earlier call is dropped first.
    if (QSqlDatabase::contains(defaultConnectionName()))
        QSqlDatabase::removeDatabase(defaultConnectionName());
    // addDatabase without a connection name registers the default connection that every helper
    // here looks up.
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setHostName(QStringLiteral("localhost"));
    // A relative file name, so SQLite opens it in the process's current directory.
    db.setDatabaseName(QStringLiteral("device_db"));
    db.setUserName(QStringLiteral("root"));
    db.setPassword(QSettings().value(QLatin1String(kPasswordKey)).toString());
    // StoreWait is told of the new connection before the file is opened.
    StoreWait::current().connectionChanged();
    return db.open();
}

// All four statements are tried even after one fails; the result is true only when each worked.
// They do not pass through prepareAndRun, so a failure here notes no reason.
bool SqliteDb::createDbTable()
{
    const QStringList statements{
        layoutTableStatement(QLatin1String(kMode4chTable), 4),
        layoutTableStatement(QLatin1String(kMode9chTable), 9),
        QStringLiteral("create table if not exists device (name text, ip text, mac text,")
            + QString(22, QLatin1Char(' '))
            + QStringLiteral("port integer, mode text, define_num text, reso text);"),
        QStringLiteral("create table if not exists argument (channel text,block text);")};
    if (!storeOpen())
        return false;
    QSqlQuery query(QSqlDatabase::database(defaultConnectionName(), false));
    bool allDone = true;
    for (const QString &sql : statements) {
        if (!StoreWait::current().run(query, [&] { return query.exec(sql); }))
            allDone = false;
    }
    return allDone;
}

// The argument table is meant to hold one row: when it has none, a row of "0", "0" is inserted
// first and then the one column is set. An unknown column name is refused before any statement.
bool SqliteDb::insertArgument(QString name, QString value)
{
    failureReason().clear();
    const QString column = canonicalColumn(argumentColumns(), name);
    if (column.isEmpty())
        return false;
    QString unused;
    // "select *" only tests whether a row exists; its value is not used.
    switch (firstValue(QStringLiteral("select * from %1").arg(QLatin1String(kArgumentTable)), {}, &unused)) {
    case Lookup::Failed:
        return false;
    case Lookup::Found:
        return updateArgument(column, value);
    case Lookup::Absent:
        break;
    }
    if (!runStatement(
            QStringLiteral("insert into %1 (channel, block) values (?, ?)").arg(QLatin1String(kArgumentTable)),
            {QStringLiteral("0"), QStringLiteral("0")}))
        return false;
    return updateArgument(column, value);
}

// The update has no where, so it sets the column in every row. searchArgument first demands that a
// row exists, so an empty table gives false and stays empty.
bool SqliteDb::updateArgument(QString name, QString value)
{
    failureReason().clear();
    const QString column = canonicalColumn(argumentColumns(), name);
    if (column.isEmpty() || !searchArgument())
        return false;
    return runStatement(QStringLiteral("update %1 set %2 = ?").arg(QLatin1String(kArgumentTable), column),
                        {textValue(value)});
}

// True only when the read worked and found a row.
bool SqliteDb::searchArgument()
{
    QString unused;
    return firstValue(QStringLiteral("select * from %1").arg(QLatin1String(kArgumentTable)), {}, &unused)
        == Lookup::Found;
}

// Gives "0" for an unknown column, a failed read, a missing row or an empty value. A missing row
// is created as "0", "0" and that insert's result is not checked. The reason is not cleared first,
// so a failure here is added to what lastError shows.
QString SqliteDb::getArgument(QString name)
{
    const QString missing = QStringLiteral("0");
    const QString column = canonicalColumn(argumentColumns(), name);
    if (column.isEmpty())
        return missing;
    QString unused;
    switch (firstValue(QStringLiteral("select * from %1").arg(QLatin1String(kArgumentTable)), {}, &unused)) {
    case Lookup::Failed:
        return missing;
    case Lookup::Absent:
        runStatement(QStringLiteral("insert into %1 (channel, block) values (?, ?)").arg(QLatin1String(kArgumentTable)),
                     {missing, missing});
        return missing;
    case Lookup::Found:
        break;
    }
    QString value;
    // The first row's value; a failure here also reads as empty and so gives "0".
    firstValue(QStringLiteral("select %1 from %2").arg(column, QLatin1String(kArgumentTable)), {}, &value);
    return value.isEmpty() ? missing : value;
}

// The number of device rows, for getInfoDb's indexes 1 to this count.
int SqliteDb::getDbTableIndex()
{
    return rowCount(QLatin1String(kDeviceTable));
}

// The MAC is the key: a stored MAC updates its whole row, the name included, and an empty MAC is
// refused without a reason noted. Names are not checked for duplicates.
bool SqliteDb::insertDb(QString name, QString ip, QString mac, QString port,
                        QString mode, QString define_num, QString reso)
{
    failureReason().clear();
    if (mac.isEmpty() || !storeKeepsText(name))
        return false;
    switch (keyLookup(QLatin1String(kDeviceTable), QStringLiteral("mac"), mac)) {
    case Lookup::Failed:
        return false;
    case Lookup::Found:
        return updateDb(name, ip, mac, port, mode, define_num, reso);
    case Lookup::Absent:
        break;
    }
    return runStatement(
        QStringLiteral("insert into %1 (name, ip, mac, port, mode, define_num, reso) values (?, ?, ?, ?, ?, ?, ?)")
            .arg(QLatin1String(kDeviceTable)),
        {textValue(name), textValue(ip), textValue(mac), textValue(port), textValue(mode), textValue(define_num),
         textValue(reso)});
}

// Deletes every device row holding that name; a name not stored gives true.
bool SqliteDb::deleteDb(QString name)
{
    failureReason().clear();
    return deleteByKey(QLatin1String(kDeviceTable), QStringLiteral("name"), name);
}

// Only a stored MAC is updated; the where uses the same MAC that is written, so a device keeps its
// MAC.
bool SqliteDb::updateDb(QString name, QString ip, QString mac, QString port,
                        QString mode, QString define_num, QString reso)
{
    failureReason().clear();
    if (mac.isEmpty() || !storeKeepsText(name))
        return false;
    if (keyLookup(QLatin1String(kDeviceTable), QStringLiteral("mac"), mac) != Lookup::Found)
        return false;
    return runStatement(
        QStringLiteral("update %1 set name = ?, ip = ?, mac = ?, port = ?, mode = ?, define_num = ?, reso = ? "
                       "where mac = ?")
            .arg(QLatin1String(kDeviceTable)),
        {textValue(name), textValue(ip), textValue(mac), textValue(port), textValue(mode), textValue(define_num),
         textValue(reso), textValue(mac)});
}

// The selected column is the compared one, so the result is the stored text when a row matches and
// empty otherwise, whether no row matched or the read failed.
QString SqliteDb::searchDb(QString columnName, QString value)
{
    const QString column = canonicalColumn(deviceColumns(), columnName);
    if (column.isEmpty())
        return QString();
    QString found;
    firstValue(QStringLiteral("select %1 from %2 where %1 = ?").arg(column, QLatin1String(kDeviceTable)),
               {textValue(value)}, &found);
    return found;
}

// The first row with that name; an absent name and a failed read both give an empty text.
QString SqliteDb::getMacDb(QString name)
{
    QString found;
    firstValue(QStringLiteral("select mac from %1 where name = ?").arg(QLatin1String(kDeviceTable)),
               {textValue(name)}, &found);
    return found;
}

// Like getMacDb: the first row with that name gives its ip.
QString SqliteDb::getDeviceIpDb(QString name)
{
    QString found;
    firstValue(QStringLiteral("select ip from %1 where name = ?").arg(QLatin1String(kDeviceTable)),
               {textValue(name)}, &found);
    return found;
}

// index counts from 1 in the device table's row order; an unknown column or an index out of range
// gives a null text.
QString SqliteDb::getInfoDb(QString columnName, int index)
{
    return columnAtIndex(QLatin1String(kDeviceTable), deviceColumns(), columnName, index);
}

// disp_w, disp_h and the 16 window numbers are passed in column order: 18 numbers for 19 columns.
bool SqliteDb::saveMode4ch(QString name, double disp_w, double disp_h,
                           double ch1_x, double ch1_y, double ch1_w, double ch1_h,
                           double ch2_x, double ch2_y, double ch2_w, double ch2_h,
                           double ch3_x, double ch3_y, double ch3_w, double ch3_h,
                           double ch4_x, double ch4_y, double ch4_w, double ch4_h)
{
    failureReason().clear();
    return saveMode(QLatin1String(kMode4chTable), mode4chColumns(), name,
                    {disp_w, disp_h,
                     ch1_x, ch1_y, ch1_w, ch1_h, ch2_x, ch2_y, ch2_w, ch2_h,
                     ch3_x, ch3_y, ch3_w, ch3_h, ch4_x, ch4_y, ch4_w, ch4_h});
}

bool SqliteDb::updateMode4ch(QString name, double disp_w, double disp_h,
                             double ch1_x, double ch1_y, double ch1_w, double ch1_h,
                             double ch2_x, double ch2_y, double ch2_w, double ch2_h,
                             double ch3_x, double ch3_y, double ch3_w, double ch3_h,
                             double ch4_x, double ch4_y, double ch4_w, double ch4_h)
{
    failureReason().clear();
    return updateMode(QLatin1String(kMode4chTable), mode4chColumns(), name,
                      {disp_w, disp_h,
                       ch1_x, ch1_y, ch1_w, ch1_h, ch2_x, ch2_y, ch2_w, ch2_h,
                       ch3_x, ch3_y, ch3_w, ch3_h, ch4_x, ch4_y, ch4_w, ch4_h});
}

bool SqliteDb::deleteMode4ch(QString name)
{
    failureReason().clear();
    return deleteByKey(QLatin1String(kMode4chTable), QStringLiteral("name"), name);
}

// Row count, for getModeInfoDb4ch's indexes 1 to this count.
int SqliteDb::readModeIndex4ch()
{
    return rowCount(QLatin1String(kMode4chTable));
}

QString SqliteDb::getModeInfoDb4ch(QString columnName, int index)
{
    return columnAtIndex(QLatin1String(kMode4chTable), mode4chColumns(), columnName, index);
}

// Empty both for an absent name and a failed read; readMode4ch tells them apart.
QString SqliteDb::readModeInfo4ch(QString name)
{
    const QString info = modeInfo(QLatin1String(kMode4chTable), name);
    qDebug() << "4ch read mode info=" << info;
    return info;
}

QString SqliteDb::searchMode4ch(QString columnName, QString value)
{
    return modeSearch(QLatin1String(kMode4chTable), mode4chColumns(), columnName, value);
}

// 2 + 36 = 38 numbers for the 39 columns of a 9-window layout.
bool SqliteDb::saveMode9ch(QString name, double disp_w, double disp_h,
                           double ch1_x, double ch1_y, double ch1_w, double ch1_h,
                           double ch2_x, double ch2_y, double ch2_w, double ch2_h,
                           double ch3_x, double ch3_y, double ch3_w, double ch3_h,
                           double ch4_x, double ch4_y, double ch4_w, double ch4_h,
                           double ch5_x, double ch5_y, double ch5_w, double ch5_h,
                           double ch6_x, double ch6_y, double ch6_w, double ch6_h,
                           double ch7_x, double ch7_y, double ch7_w, double ch7_h,
                           double ch8_x, double ch8_y, double ch8_w, double ch8_h,
                           double ch9_x, double ch9_y, double ch9_w, double ch9_h)
{
    failureReason().clear();
    return saveMode(QLatin1String(kMode9chTable), mode9chColumns(), name,
                    {disp_w, disp_h,
                     ch1_x, ch1_y, ch1_w, ch1_h, ch2_x, ch2_y, ch2_w, ch2_h,
                     ch3_x, ch3_y, ch3_w, ch3_h, ch4_x, ch4_y, ch4_w, ch4_h,
                     ch5_x, ch5_y, ch5_w, ch5_h, ch6_x, ch6_y, ch6_w, ch6_h,
                     ch7_x, ch7_y, ch7_w, ch7_h, ch8_x, ch8_y, ch8_w, ch8_h,
                     ch9_x, ch9_y, ch9_w, ch9_h});
}

bool SqliteDb::updateMode9ch(QString name, double disp_w, double disp_h,
                             double ch1_x, double ch1_y, double ch1_w, double ch1_h,
                             double ch2_x, double ch2_y, double ch2_w, double ch2_h,
                             double ch3_x, double ch3_y, double ch3_w, double ch3_h,
                             double ch4_x, double ch4_y, double ch4_w, double ch4_h,
                             double ch5_x, double ch5_y, double ch5_w, double ch5_h,
                             double ch6_x, double ch6_y, double ch6_w, double ch6_h,
                             double ch7_x, double ch7_y, double ch7_w, double ch7_h,
                             double ch8_x, double ch8_y, double ch8_w, double ch8_h,
                             double ch9_x, double ch9_y, double ch9_w, double ch9_h)
{
    failureReason().clear();
    return updateMode(QLatin1String(kMode9chTable), mode9chColumns(), name,
                      {disp_w, disp_h,
                       ch1_x, ch1_y, ch1_w, ch1_h, ch2_x, ch2_y, ch2_w, ch2_h,
                       ch3_x, ch3_y, ch3_w, ch3_h, ch4_x, ch4_y, ch4_w, ch4_h,
                       ch5_x, ch5_y, ch5_w, ch5_h, ch6_x, ch6_y, ch6_w, ch6_h,
                       ch7_x, ch7_y, ch7_w, ch7_h, ch8_x, ch8_y, ch8_w, ch8_h,
                       ch9_x, ch9_y, ch9_w, ch9_h});
}

bool SqliteDb::deleteMode9ch(QString name)
{
    failureReason().clear();
    return deleteByKey(QLatin1String(kMode9chTable), QStringLiteral("name"), name);
}

int SqliteDb::readModeIndex9ch()
{
    return rowCount(QLatin1String(kMode9chTable));
}

QString SqliteDb::getModeInfoDb9ch(QString columnName, int index)
{
    return columnAtIndex(QLatin1String(kMode9chTable), mode9chColumns(), columnName, index);
}

QString SqliteDb::readModeInfo9ch(QString name)
{
    const QString info = modeInfo(QLatin1String(kMode9chTable), name);
    qDebug() << "9ch read mode info=" << info;
    return info;
}

QString SqliteDb::searchMode9ch(QString columnName, QString value)
{
    return modeSearch(QLatin1String(kMode9chTable), mode9chColumns(), columnName, value);
}

// Names in the order the select returns them; after a failure the list is empty and "error" holds
// the reason.
QVariantMap SqliteDb::readModeNames4ch()
{
    return modeNames(QLatin1String(kMode4chTable));
}

QVariantMap SqliteDb::readModeNames9ch()
{
    return modeNames(QLatin1String(kMode9chTable));
}

// "info" holds modeInfo's comma-joined row, "error" the reason of a failed read.
QVariantMap SqliteDb::readMode4ch(QString name)
{
    const QVariantMap layout = modeLayout(QLatin1String(kMode4chTable), name);
    qDebug() << "4ch read mode info=" << layout.value(QStringLiteral("info")).toString();
    return layout;
}

QVariantMap SqliteDb::readMode9ch(QString name)
{
    const QVariantMap layout = modeLayout(QLatin1String(kMode9chTable), name);
    qDebug() << "9ch read mode info=" << layout.value(QStringLiteral("info")).toString();
    return layout;
}

// Name, ip and mac of every device row; after a failure the list is empty and "error" holds the
// reason.
QVariantMap SqliteDb::readDevices()
{
    QVariantList devices;
    const QString error = readReason([&] {
        eachRow(QStringLiteral("select name, ip, mac from %1").arg(QLatin1String(kDeviceTable)),
                [&](const QSqlQuery &query) {
                    devices << QVariantMap{{QStringLiteral("name"), query.value(0).toString()},
                                           {QStringLiteral("ip"), query.value(1).toString()},
                                           {QStringLiteral("mac"), query.value(2).toString()}};
                });
    });
    if (!error.isEmpty())
        devices.clear();
    return {{QStringLiteral("devices"), devices}, {QStringLiteral("error"), error}};
}

// Reads the first argument row, an empty value reading as "0". A failed read gives "0" for both
// and the reason.
QVariantMap SqliteDb::readSettings()
{
    const QString missing = QStringLiteral("0");
    QString channel = missing;
    QString block = missing;
    bool rowFound = false;
    const QString error = readReason([&] {
        eachRow(QStringLiteral("select channel, block from %1").arg(QLatin1String(kArgumentTable)),
                [&](const QSqlQuery &query) {
                    // Later rows are stepped over but not taken.
                    if (rowFound)
                        return;
                    rowFound = true;
                    const QString c = query.value(0).toString();
                    const QString b = query.value(1).toString();
                    channel = c.isEmpty() ? missing : c;
                    block = b.isEmpty() ? missing : b;
                });
    });
    if (!error.isEmpty()) {
        channel = missing;
        block = missing;
    } else if (!rowFound) {
        // As getArgument does; whether the row could be made does not
        // change what was read.
        readReason([&] {
            // Its outcome does not reach the returned "error"; a failed insert's reason is left
            // for lastError.
            runStatement(QStringLiteral("insert into %1 (channel, block) values (?, ?)")
                             .arg(QLatin1String(kArgumentTable)),
                         {missing, missing});
        });
    }
    return {{QStringLiteral("channel"), channel}, {QStringLiteral("block"), block},
            {QStringLiteral("error"), error}};
}

// Unlike insertDb and updateDb, an empty MAC is refused with a reason noted.
bool SqliteDb::deleteDeviceMac(QString mac)
{
    failureReason().clear();
    if (mac.isEmpty()) {
        noteFailure(QStringLiteral("the device has no MAC address"));
        return false;
    }
    return deleteByKey(QLatin1String(kDeviceTable), QStringLiteral("mac"), mac);
}

// A small select on sqlite_master through StoreWait's runAtOnce; a closed store gives false.
bool SqliteDb::answersAtOnce()
{
    if (!storeOpen())
        return false;
    QSqlQuery query(QSqlDatabase::database(defaultConnectionName(), false));
    return StoreWait::current().runAtOnce([&] {
        return query.exec(QStringLiteral("select 1 from sqlite_master limit 1"));
    });
}

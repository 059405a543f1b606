// Names in the store: a device or layout name that is written reads back
// unchanged, or the write is refused and nothing is kept. The first input
// byte says how the rest becomes a name: UTF-16 code units (lone surrogates
// and noncharacters included) or UTF-8.
#include "fuzzsupport.h"
#include "sqlitedb.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace fuzz;

namespace {

SqliteDb *db = nullptr;

void emptyTables()
{
    QSqlQuery query;
    query.exec(QStringLiteral("delete from device"));
    query.exec(QStringLiteral("delete from self_define_4ch"));
}

QString nameOf(const uint8_t *data, size_t size)
{
    if (data[0] & 1) {
        QVector<ushort> units;
        for (size_t i = 1; i + 1 < size; i += 2)
            units << ushort(data[i] | data[i + 1] << 8);
        return QString::fromUtf16(units.constData(), units.size());
    }
    return QString::fromUtf8(reinterpret_cast<const char *>(data + 1), int(size - 1));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startApplication(argc, argv);
    // The store is the file "device_db" of the working directory.
    static QTemporaryDir dir;
    FUZZ_CHECK(dir.isValid() && QDir::setCurrent(dir.path()));
    db = new SqliteDb;
    FUZZ_CHECK(db->connectDb() && db->createDbTable());
    // Each input writes and empties the tables: no need to wait for the disk.
    QSqlQuery(QStringLiteral("pragma synchronous = off"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 200)
        return 0;
    const QString name = nameOf(data, size);

    if (db->saveMode4ch(name, 440, 250, 0, 0, 220, 125, 220, 0, 220, 125,
                        0, 125, 220, 125, 220, 125, 220, 125)) {
        FUZZ_CHECK(db->readModeIndex4ch() == 1);
        FUZZ_CHECK(db->getModeInfoDb4ch(QStringLiteral("name"), 1) == name);
        FUZZ_CHECK(db->searchMode4ch(QStringLiteral("name"), name) == name);
        FUZZ_CHECK(db->deleteMode4ch(name) && db->readModeIndex4ch() == 0);
    } else {
        FUZZ_CHECK(db->readModeIndex4ch() == 0);
    }

    if (db->insertDb(name, QStringLiteral("192.168.1.20"), QStringLiteral("001a2b3c4d5e"),
                     QStringLiteral("8234"), QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("0"))) {
        FUZZ_CHECK(db->getDbTableIndex() == 1);
        FUZZ_CHECK(db->getInfoDb(QStringLiteral("name"), 1) == name);
        FUZZ_CHECK(db->getMacDb(name) == QStringLiteral("001a2b3c4d5e"));
        FUZZ_CHECK(db->deleteDb(name) && db->getDbTableIndex() == 0);
    } else {
        FUZZ_CHECK(db->getDbTableIndex() == 0);
    }
    emptyTables();
    return 0;
}

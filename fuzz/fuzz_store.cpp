// Names in the store. A name the operator can give in the interface
// (letters, digits and inner blanks, no comma, at most 6 characters for a
// device and 12 for a stored mode) is kept and reads back equal; any other
// name is kept and read back equal too, or refused with nothing stored. A
// device and a mode stored before the run stay as they were throughout.
// The first input byte says how the rest becomes a name: UTF-16 code units
// (lone surrogates and noncharacters included) or UTF-8.
#include "fuzzsupport.h"
#include "sqlitedb.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace fuzz;

namespace {

SqliteDb *db = nullptr;

const int deviceNameLength = 6; // the device dialog's name field
const int modeNameLength = 12;  // the save dialog's name field

const QString residentDevice = QStringLiteral("Desk 7");
const QString residentMac = QStringLiteral("00aabbccddee");
const QString residentMode = QStringLiteral("Wall left");
const QString residentModeInfo =
    QStringLiteral("Wall left,440,250,4,4,216,121,220,4,216,121,4,125,216,121,220,125,216,121");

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

bool isOrdinary(const QString &name, int limit)
{
    if (name.isEmpty() || name.size() > limit || name.startsWith(QLatin1Char(' '))
        || name.endsWith(QLatin1Char(' ')))
        return false;
    for (const QChar c : name) {
        if (!c.isLetter() && !c.isDigit() && c != QLatin1Char(' '))
            return false;
    }
    return true;
}

void checkResidents()
{
    FUZZ_CHECK(db->getDbTableIndex() == 1);
    FUZZ_CHECK(db->getInfoDb(QStringLiteral("name"), 1) == residentDevice);
    FUZZ_CHECK(db->getMacDb(residentDevice) == residentMac);
    FUZZ_CHECK(db->readModeIndex4ch() == 1);
    FUZZ_CHECK(db->readModeInfo4ch(residentMode) == residentModeInfo);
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
    // Each input writes and deletes its rows: no need to wait for the disk.
    QSqlQuery(QStringLiteral("pragma synchronous = off"));
    FUZZ_CHECK(db->insertDb(residentDevice, QStringLiteral("192.168.1.7"), residentMac, QStringLiteral("8234"),
                            QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("0")));
    FUZZ_CHECK(db->saveMode4ch(residentMode, 440, 250, 4, 4, 216, 121, 220, 4, 216, 121,
                               4, 125, 216, 121, 220, 125, 216, 121));
    checkResidents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 200)
        return 0;
    const QString name = nameOf(data, size);
    // Rows of the same name are one key: the residents' own names would
    // rightly rewrite or delete them.
    if (name == residentDevice || name == residentMode)
        return 0;

    const bool saved = db->saveMode4ch(name, 440, 250, 0, 0, 220, 125, 220, 0, 220, 125,
                                       0, 125, 220, 125, 220, 125, 220, 125);
    if (isOrdinary(name, modeNameLength))
        FUZZ_CHECK(saved);
    if (saved) {
        FUZZ_CHECK(db->readModeIndex4ch() == 2);
        FUZZ_CHECK(db->getModeInfoDb4ch(QStringLiteral("name"), 2) == name);
        FUZZ_CHECK(db->searchMode4ch(QStringLiteral("name"), name) == name);
        FUZZ_CHECK(db->readModeInfo4ch(name)
                   == name + QStringLiteral(",440,250,0,0,220,125,220,0,220,125,0,125,220,125,220,125,220,125"));
        FUZZ_CHECK(db->deleteMode4ch(name));
    }

    const QString ip = QStringLiteral("192.168.1.20");
    const QString mac = QStringLiteral("001a2b3c4d5e");
    const bool inserted = db->insertDb(name, ip, mac, QStringLiteral("8234"), QStringLiteral("4"),
                                       QStringLiteral("0"), QStringLiteral("0"));
    if (isOrdinary(name, deviceNameLength))
        FUZZ_CHECK(inserted);
    if (inserted) {
        FUZZ_CHECK(db->getDbTableIndex() == 2);
        FUZZ_CHECK(db->getInfoDb(QStringLiteral("name"), 2) == name);
        FUZZ_CHECK(db->searchDb(QStringLiteral("name"), name) == name);
        FUZZ_CHECK(db->getMacDb(name) == mac);
        FUZZ_CHECK(db->getDeviceIpDb(name) == ip);
        FUZZ_CHECK(db->deleteDb(name));
    }
    // A refused name left nothing behind, a kept one went with its delete,
    // and neither touched the rows stored before.
    checkResidents();
    return 0;
}

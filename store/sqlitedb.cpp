#include "sqlitedb.h"

SqliteDb::SqliteDb(QObject *parent)
    : QObject(parent)
{
}

SqliteDb::~SqliteDb() = default;

#ifndef SQLITEDB_H
#define SQLITEDB_H

#include <QObject>

class SqliteDb : public QObject
{
    Q_OBJECT
public:
    explicit SqliteDb(QObject *parent = nullptr);
    ~SqliteDb() override;
};

#endif // SQLITEDB_H

#ifndef SQLITEDB_H
#define SQLITEDB_H

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

// The local store: known devices, the user's 4- and 9-channel layouts and the
// two interface settings, kept in the SQLite file "device_db" of the current
// working directory. Every slot answers at once on the caller's thread.
class SqliteDb : public QObject
{
    Q_OBJECT
public:
    explicit SqliteDb(QObject *parent = nullptr);
    ~SqliteDb() override;

public slots:
    bool connectDb();
    bool createDbTable();

    bool insertArgument(QString name, QString value);
    bool updateArgument(QString name, QString value);
    bool searchArgument();
    QString getArgument(QString name);

    // Whether a device or mode name would read back from the store as given;
    // the store refuses any other.
    bool keepsName(const QString &name) const;

    // Writes between transaction() and commit() reach the file together,
    // so a burst of them costs one sync of the file instead of one each;
    // lookups see them at once. transaction() takes the file's write lock
    // first (waiting for another writer as any statement does) and is false
    // when it cannot, when the store is closed or a group is open already;
    // commit() is false when none is open or the commit fails, and the
    // group's writes are then undone; rollback() undoes them. A commit that
    // must wait for another program's readers waits only for what is left of
    // its turn's busy wait.
    bool transaction();
    bool commit();
    void rollback();
    // Why the last failed statement since the last write call began failed,
    // in the store's words; empty when none failed.
    QString lastError() const;
    // Another program's lock is waited for out of one busy wait (5 s) per
    // turn of the event loop, so that one press of the operator holds the
    // window no longer, however many statements it runs; once a statement
    // gave up on a lock, the rest of the turn tries the file without
    // waiting. From beginSharedWait() to endSharedWait() all turns draw on
    // one such wait (a search, which stores what it finds over many turns).
    void beginSharedWait();
    void endSharedWait();

    int getDbTableIndex();
    bool insertDb(QString name, QString ip, QString mac, QString port,
                  QString mode, QString define_num, QString reso);
    bool deleteDb(QString name);
    bool updateDb(QString name, QString ip, QString mac, QString port,
                  QString mode, QString define_num, QString reso);
    QString searchDb(QString columnName, QString value);
    QString getMacDb(QString name);
    QString getDeviceIpDb(QString name);
    QString getInfoDb(QString columnName, int index);

    bool saveMode4ch(QString name, double disp_w, double disp_h,
                     double ch1_x, double ch1_y, double ch1_w, double ch1_h,
                     double ch2_x, double ch2_y, double ch2_w, double ch2_h,
                     double ch3_x, double ch3_y, double ch3_w, double ch3_h,
                     double ch4_x, double ch4_y, double ch4_w, double ch4_h);
    bool updateMode4ch(QString name, double disp_w, double disp_h,
                       double ch1_x, double ch1_y, double ch1_w, double ch1_h,
                       double ch2_x, double ch2_y, double ch2_w, double ch2_h,
                       double ch3_x, double ch3_y, double ch3_w, double ch3_h,
                       double ch4_x, double ch4_y, double ch4_w, double ch4_h);
    bool deleteMode4ch(QString name);
    int readModeIndex4ch();
    QString getModeInfoDb4ch(QString columnName, int index);
    QString readModeInfo4ch(QString name);
    QString searchMode4ch(QString columnName, QString value);

    bool saveMode9ch(QString name, double disp_w, double disp_h,
                     double ch1_x, double ch1_y, double ch1_w, double ch1_h,
                     double ch2_x, double ch2_y, double ch2_w, double ch2_h,
                     double ch3_x, double ch3_y, double ch3_w, double ch3_h,
                     double ch4_x, double ch4_y, double ch4_w, double ch4_h,
                     double ch5_x, double ch5_y, double ch5_w, double ch5_h,
                     double ch6_x, double ch6_y, double ch6_w, double ch6_h,
                     double ch7_x, double ch7_y, double ch7_w, double ch7_h,
                     double ch8_x, double ch8_y, double ch8_w, double ch8_h,
                     double ch9_x, double ch9_y, double ch9_w, double ch9_h);
    bool updateMode9ch(QString name, double disp_w, double disp_h,
                       double ch1_x, double ch1_y, double ch1_w, double ch1_h,
                       double ch2_x, double ch2_y, double ch2_w, double ch2_h,
                       double ch3_x, double ch3_y, double ch3_w, double ch3_h,
                       double ch4_x, double ch4_y, double ch4_w, double ch4_h,
                       double ch5_x, double ch5_y, double ch5_w, double ch5_h,
                       double ch6_x, double ch6_y, double ch6_w, double ch6_h,
                       double ch7_x, double ch7_y, double ch7_w, double ch7_h,
                       double ch8_x, double ch8_y, double ch8_w, double ch8_h,
                       double ch9_x, double ch9_y, double ch9_w, double ch9_h);
    bool deleteMode9ch(QString name);
    int readModeIndex9ch();
    QString getModeInfoDb9ch(QString columnName, int index);
    QString readModeInfo9ch(QString name);
    QString searchMode9ch(QString columnName, QString value);

    // The names of the stored modes in store order ("names") and why they
    // could not be read ("error", empty when they were): a list that could
    // not be read is not an empty one.
    QVariantMap readModeNames4ch();
    QVariantMap readModeNames9ch();

    // Reads that tell a failure apart from an empty answer, each with the
    // store's reason under "error" (empty when the read worked); a read
    // that works leaves lastError() as the last write left it.
    // The device rows in store order, each {name, ip, mac}, under "devices".
    QVariantMap readDevices();
    // The two settings under "channel" and "block", as getArgument gives
    // them, creating the settings row when there is none.
    QVariantMap readSettings();
    // The ModeInfoText of the stored mode name under "info" ("" when there
    // is none).
    QVariantMap readMode4ch(QString name);
    QVariantMap readMode9ch(QString name);

    // Deletes the device of this MAC address, the row's key: names may
    // repeat in a file. True also when no row has it; false for an empty
    // MAC and when the delete fails.
    bool deleteDeviceMac(QString mac);

    // Whether the file answers a read now, without waiting for another
    // program's lock.
    bool answersAtOnce();

private:
    QSqlDatabase db;
    bool grouping = false;
};

#endif // SQLITEDB_H

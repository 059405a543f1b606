#ifndef DEVICERIG_H
#define DEVICERIG_H

#include <QHash>
#include <QSharedPointer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QElapsedTimer>
#include <QTimer>
#include <QSemaphore>
#include <QVariantList>

#include "storelockholder.h"

class FakeDeviceGroup;
class QProcess;
class QThread;
class ReplyForger;
class RigDevice;
class RigSerialDevice;

// Fake devices for the interface's QML tests: network devices on loopback
// addresses and one device at the far end of a pseudo-terminal, each
// answering as its mode says ("ack", "silent", "reject"; a network device
// also "late N", each answer N ms after its request, and "queue N", one
// request at a time, N ms each) and recording the
// frames it received. It also tells which command texts the protocol
// functions make for a given layout, so a test compares wire frames with them.
class DeviceRig : public QObject
{
    Q_OBJECT
public:
    explicit DeviceRig(QObject *parent = nullptr);
    ~DeviceRig() override;

    // ---- network devices (command port 8234 of their own address) ----
    Q_INVOKABLE bool startDevice(const QString &ip, const QString &mode = QStringLiteral("ack"));
    Q_INVOKABLE void setMode(const QString &ip, const QString &mode);
    // The device's next read-back request of scene is answered delayMs
    // after each of its copies came, later ones as its mode says.
    Q_INVOKABLE void setLateReadBack(const QString &ip, int scene, int delayMs);
    // The device answers a search only from its fromCopy-th request on,
    // delayMs after the request came.
    Q_INVOKABLE void setSearchAnswer(const QString &ip, int fromCopy, int delayMs);
    // Hex text of each command frame received, oldest first.
    Q_INVOKABLE QStringList frames(const QString &ip) const;
    // Hex text of each datagram received at port 1500 (broadcasts included).
    Q_INVOKABLE QStringList configFrames(const QString &ip) const;
    // Arrival times (nowMs) of the broadcasts the device received.
    Q_INVOKABLE QVariantList broadcastTimes(const QString &ip) const;
    Q_INVOKABLE void clearFrames();
    // The layout a device hands back for scene 1..4: corners x1, y1, x2, y2
    // of each window in output pixels (16 or 36 numbers) and the code.
    Q_INVOKABLE void setReadBack(const QString &ip, int scene, const QVariantList &corners, int code);
    Q_INVOKABLE void setVersion(const QString &ip, const QString &text);

    // Forged search replies, as a flood of them would arrive: replies first
    // to first + count - 1, 35 bytes each with a MAC and address of its own,
    // sent from fromIp to toIp:1500 by a thread of their own, a few every
    // few milliseconds, whatever the window's thread is doing.
    // forgedSent() tells how many of them went out so far.
    Q_INVOKABLE bool forgeSearchReplies(const QString &fromIp, const QString &toIp, int first, int count);
    Q_INVOKABLE int forgedSent() const;
    // The MAC (hex text) of forged reply i.
    Q_INVOKABLE QString forgedMac(int i) const;

    // Many plain devices (they acknowledge and answer searches) on a thread
    // of their own, from the dotted address first upwards, so that their
    // answers come at once whatever the window's thread is doing.
    Q_INVOKABLE bool startDeviceGroup(const QString &first, int count);
    // Arrival times of the broadcasts that group device i received.
    Q_INVOKABLE QVariantList groupBroadcastTimes(int i) const;
    // The kernel's drop count of the UDP sockets bound to ip:port in this
    // network namespace, -1 when there is none.
    Q_INVOKABLE int udpDrops(const QString &ip, int port) const;

    // ---- serial device ----
    // It reads and answers on a thread of its own, like a device outside
    // the program.
    Q_INVOKABLE bool startSerial();
    // Ends the line while the window's end is open (the device unplugged);
    // startSerial() then makes a new one, under a new name.
    Q_INVOKABLE void endSerialLink();
    // Bare port name the interface opens; its folder is set for the link.
    Q_INVOKABLE QString serialName() const;
    Q_INVOKABLE void setSerialMode(const QString &mode);
    Q_INVOKABLE QStringList serialFrames() const;
    Q_INVOKABLE void clearSerialFrames();
    Q_INVOKABLE void setSerialReadBack(int scene, const QVariantList &corners, int code);
    Q_INVOKABLE void setSerialVersion(const QString &text);
    // The device answers ms after a frame (30 by default).
    Q_INVOKABLE void setSerialAnswerDelay(int ms);
    // The nth read-back request from now on (1 the next) is answered ms
    // late instead; 0 for none.
    Q_INVOKABLE void setSerialLateReadBack(int nth, int ms);
    // The device works through its frames one at a time, each taking the
    // answer delay from when the one before was answered.
    Q_INVOKABLE void setSerialInTurn(bool inTurn);
    // Read-back requests and answers since clearSerialFrames, on the
    // device's clock, in order: "asked S at MS", "answered S at MS".
    Q_INVOKABLE QStringList serialReadBackLog() const;

    // ---- what the protocol functions make ----
    // The command text of a valid frame (without header, sequence and CRC),
    // "" for anything else.
    Q_INVOKABLE QString commandOf(const QString &frameHex) const;
    Q_INVOKABLE QString sceneCommand(int channels, double dispW, double dispH, const QString &coord,
                                     int scene) const;
    Q_INVOKABLE QString borderCommand(int borderEn) const;
    Q_INVOKABLE QString resolutionCommand(int code) const;
    Q_INVOKABLE QString playCommand() const;
    Q_INVOKABLE QString stopCommand() const;
    Q_INVOKABLE QString intervalCommand(const QString &seconds) const;
    Q_INVOKABLE QString readBackCommand(int scene) const;
    Q_INVOKABLE QString versionCommand() const;

    // ---- the store file, as another program on the machine uses it ----
    // Another connection to the SQLite file takes its write lock ("write",
    // BEGIN IMMEDIATE), its exclusive lock ("exclusive", BEGIN EXCLUSIVE:
    // readers wait too) or a read lock ("read", a read inside a
    // transaction), on a thread of its own, and lets go after ms with a
    // rollback, as a program that changed nothing does; true once it holds it.
    Q_INVOKABLE bool holdStoreLock(const QString &file, const QString &kind, int ms);
    // Waits until every lock taken by holdStoreLock has gone.
    Q_INVOKABLE void releaseStoreLocks();
    // Lets go of every such lock now, and waits until they have gone.
    Q_INVOKABLE void endStoreLocks();
    // The device rows of the file, "name,ip,mac" each, as another
    // connection reads them; ["error: ..."] when it cannot.
    Q_INVOKABLE QStringList storedDevices(const QString &file) const;
    // The values of one column of a table of the file, in row order, as
    // another connection reads them; ["error: ..."] when it cannot.
    Q_INVOKABLE QStringList storedColumn(const QString &file, const QString &table, const QString &column) const;
    // Makes a new file with the tables the application makes, without the
    // settings row, and stores devices ("name,ip,mac" each) in it, by a
    // connection of its own, closed again.
    Q_INVOKABLE bool seedDevices(const QString &file, const QStringList &rows);
    // Makes the folder (under the current one) and works in it from now on.
    Q_INVOKABLE bool enterFolder(const QString &folder);
    // The folder's mount turned read-only for everyone (this test runs in a
    // mount namespace of its own), or back; true when done.
    Q_INVOKABLE bool setFolderReadOnly(const QString &folder, bool readOnly);

    // ---- a machine whose cores are all busy ----
    // One busy loop a core, each a process that ends itself after seconds;
    // returns how many were started.
    Q_INVOKABLE int loadAllCores(int seconds);
    // Ends the busy loops by their process IDs and waits for them.
    Q_INVOKABLE void endLoad();

    // ---- the thread the window runs on ----
    // A timer on this thread beats every 5 ms from now on; the longest
    // time between two beats (or since the last) tells how long the thread
    // was held, and the sum of the gaps longer than 100 ms how long it was
    // held in all.
    Q_INVOKABLE void startHeartbeat();
    Q_INVOKABLE double longestHeartbeatGapMs() const;
    Q_INVOKABLE double heartbeatStallsMs() const;

    // Milliseconds on the clock the network devices stamp frames with.
    Q_INVOKABLE double nowMs() const;
    // Arrival times of the frames of frames(ip).
    Q_INVOKABLE QVariantList frameTimes(const QString &ip) const;

    static QByteArray readBackFrame(const QVariantList &corners, int code);

private:
    QHash<QString, RigDevice *> devices;
    // The network devices read and answer on this thread, not the window's.
    QThread *deviceThread = nullptr;
    QList<QProcess *> load;
    ReplyForger *forger = nullptr;
    FakeDeviceGroup *group = nullptr;
    RigSerialDevice *serial = nullptr;
    StoreLockHolder storeLocks;
    QTimer heartbeat;
    QElapsedTimer sinceBeat;
    qint64 longestGap = 0;
    qint64 stalls = 0;
    QStringList readOnlyFolders;
    bool serialEnded = false;
};

#endif // DEVICERIG_H

/*
 * Drives fake devices and machine conditions for the QML tests and reports what they saw. Network
 * devices are moved onto one shared worker thread, started there through a blocking queued call
 * and kept by address. The serial device, the device group, the reply forger and the busy-loop
 * processes each sit behind a member that the destructor tears down. The rig also reads and seeds
 * the store file through short-lived SQLite connections, turns folders read-only with bind mounts,
 * measures through a 5 ms heartbeat how long its own thread was held, and returns the protocol's
 * command texts so they can be compared with recorded frames.
 */
#include "devicerig.h"

#include "commandframe.h"
#include "devicecommands.h"
#include "fakedevice.h"
#include "hextext.h"
#include "portname.h"
#include "rigserialdevice.h"
#include "windowconversion.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QMutex>
#include <QProcess>
#include <QThread>
#include <QUdpSocket>

#ifdef Q_OS_LINUX
#include <sys/mount.h>
#endif

namespace {

// "late" and "queue" are matched by prefix, space included; any other text, "ack" among it, falls
// to Acknowledge.
FakeDevice::Mode modeOf(const QString &mode)
{
    if (mode == QLatin1String("silent"))
        return FakeDevice::Silent;
    if (mode == QLatin1String("reject"))
        return FakeDevice::Reject;
    if (mode.startsWith(QLatin1String("late ")))
        return FakeDevice::Late;
    if (mode.startsWith(QLatin1String("queue ")))
        return FakeDevice::Queue;
    return FakeDevice::Acknowledge;
}

// A gap between two beats longer than this is the thread held, not the
// timer's own lateness.
const qint64 kStallMs = 100;

// "late N": every answer N ms after its request; "queue N": one request
// at a time, N ms each.
int modeArgOf(const QString &mode)
{
    const int space = mode.indexOf(QLatin1Char(' '));
    // "late 700" has its space at 4 and gives 700; text without a space, or starting with one,
    // gives 0, as does an argument that is not a number.
    return space > 0 ? mode.mid(space + 1).toInt() : 0;
}

} // namespace

// A fake network device whose read-back and version answers a test may set.
class RigDevice : public FakeDevice
{
public:
    using FakeDevice::FakeDevice;

    // Setters run on the caller's thread while the device answers on the rig's device thread, so
    // the guard keeps scenes and version from being read and written at once.
    void setScene(int scene, const QByteArray &frame)
    {
        QMutexLocker locker(&guard);
        scenes.insert(scene, frame);
    }
    void setVersion(const QByteArray &text)
    {
        QMutexLocker locker(&guard);
        version = text;
    }

protected:
    QList<QByteArray> commandReply(const QByteArray &frame, int copy) override
    {
        if (mode() == Silent)
            return {};
        // Byte 1 chooses the answer: 0xa6 takes the layout set for its scene, 0xff takes the
        // version text; any other frame, or one of those with nothing set, gets the base class's
        // answer.
        const quint8 code = quint8(frame.at(1));
        QMutexLocker locker(&guard);
        if (code == 0xa6) {
            // The scene byte's hex digits are read as a decimal number: 0x04 gives 4 and 0x10
            // gives 10, while a byte with a letter digit, such as 0x0b, gives 0, as does a frame
            // without a third byte.
            const int scene = frame.size() > 2 ? QString::number(quint8(frame.at(2)), 16).toInt() : 0;
            if (scenes.contains(scene))
                return {scenes.value(scene)};
        }
        if (code == 0xff && !version.isEmpty())
            return {version};
        locker.unlock();
        return FakeDevice::commandReply(frame, copy);
    }

private:
    QMutex guard;
    QHash<int, QByteArray> scenes;
    QByteArray version;
};

// Sends forged search replies from a thread of its own.
class ReplyForger
{
public:
    // The thread's finished signal hands the socket and timer to deleteLater, so quitting and
    // waiting both stops the sends and frees them.
    ~ReplyForger()
    {
        thread.quit();
        thread.wait();
    }

    // Six bytes as 12 hex digits: i = 255 gives "0266000000ff".
    static QString macOf(int i) { return QStringLiteral("0266%1").arg(i, 8, 16, QLatin1Char('0')); }

    bool start(const QHostAddress &from, const QHostAddress &to, int first, int count)
    {
        // The socket and timer have no parent, so they can move to the forger's thread; when the
        // bind fails, the thread is never started.
        auto *socket = new QUdpSocket;
        if (!socket->bind(from, 0)) {
            delete socket;
            return false;
        }
        auto *timer = new QTimer;
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(5);
        socket->moveToThread(&thread);
        timer->moveToThread(&thread);
        QObject::connect(&thread, &QThread::finished, socket, &QObject::deleteLater);
        QObject::connect(&thread, &QThread::finished, timer, &QObject::deleteLater);
        // With the socket as context, the lambda runs on the forger's thread; sentCount is atomic
        // because sent() reads it from the caller's thread.
        QObject::connect(timer, &QTimer::timeout, socket, [this, socket, timer, to, first, count]() {
            // A few at a time: the receiving socket's buffer loses none.
            for (int k = 0; k < 4 && sentCount.loadRelaxed() < count; ++k) {
                const int i = first + sentCount.loadRelaxed();
                // MAC in bytes 0-5, the address last octet first in bytes 13-16.
                QByteArray reply(35, char(0x5a));
                reply.replace(0, 6, QByteArray::fromHex(macOf(i).toLatin1()));
                const quint32 v4 = QHostAddress(QStringLiteral("10.66.0.0")).toIPv4Address() + quint32(i);
                reply[13] = char(v4);
                reply[14] = char(v4 >> 8);
                reply[15] = char(v4 >> 16);
                reply[16] = char(v4 >> 24);
                socket->writeDatagram(reply, to, FakeDevice::ConfigPort);
                sentCount.fetchAndAddRelaxed(1);
            }
            if (sentCount.loadRelaxed() >= count)
                timer->stop();
        });
        // The timer starts only once the thread runs, so it is started from its own thread.
        QObject::connect(&thread, &QThread::started, timer, QOverload<>::of(&QTimer::start));
        thread.start();
        return true;
    }

    int sent() const { return sentCount.loadRelaxed(); }

private:
    QThread thread;
    QAtomicInt sentCount;
};

DeviceRig::DeviceRig(QObject *parent)
    : QObject(parent)
{
}

// Teardown order: store locks are finished, read-only folders unmounted, busy loops ended, forger
// and group deleted; then the devices are freed on their own thread before it stops, the serial
// device is deleted and the port folder is pointed back at /dev.
DeviceRig::~DeviceRig()
{
    releaseStoreLocks();
    // Iterates a copy, because setFolderReadOnly(folder, false) removes each folder from
    // readOnlyFolders.
    for (const QString &folder : QStringList(readOnlyFolders))
        setFolderReadOnly(folder, false);
    endLoad();
    delete forger;
    delete group;
    if (deviceThread) {
        // A finishing thread carries out the deferred deletions posted to it.
        for (RigDevice *dev : qAsConst(devices))
            dev->deleteLater();
        deviceThread->quit();
        deviceThread->wait();
        delete deviceThread;
    }
    delete serial;
    setPortDeviceFolder(QStringLiteral("/dev"));
}

bool DeviceRig::startDevice(const QString &ip, const QString &mode)
{
    if (devices.contains(ip))
        return false;
    // One worker thread, made on first use, carries every network device.
    if (!deviceThread) {
        deviceThread = new QThread;
        deviceThread->start();
    }
    auto *dev = new RigDevice(ip);
    dev->setMode(modeOf(mode), modeArgOf(mode));
    dev->moveToThread(deviceThread);
    bool ok = false;
    // Blocks until start has run on the device thread, so ok holds its result; calling this from
    // that thread itself would deadlock.
    QMetaObject::invokeMethod(dev, "start", Qt::BlockingQueuedConnection, Q_RETURN_ARG(bool, ok));
    if (!ok) {
        dev->deleteLater();
        return false;
    }
    devices.insert(ip, dev);
    return true;
}

void DeviceRig::setMode(const QString &ip, const QString &mode)
{
    if (RigDevice *dev = devices.value(ip))
        dev->setMode(modeOf(mode), modeArgOf(mode));
}

void DeviceRig::setLateReadBack(const QString &ip, int scene, int delayMs)
{
    if (RigDevice *dev = devices.value(ip))
        dev->setLateReadBack(scene, delayMs);
}

void DeviceRig::setSearchAnswer(const QString &ip, int fromCopy, int delayMs)
{
    if (RigDevice *dev = devices.value(ip))
        dev->setSearchAnswer(fromCopy, delayMs);
}

QStringList DeviceRig::frames(const QString &ip) const
{
    QStringList list;
    if (RigDevice *dev = devices.value(ip)) {
        for (const FakeDevice::Frame &f : dev->frames(FakeDevice::CommandPort))
            list << f.hex();
    }
    return list;
}

QStringList DeviceRig::configFrames(const QString &ip) const
{
    QStringList list;
    if (RigDevice *dev = devices.value(ip)) {
        for (const FakeDevice::Frame &f : dev->frames(FakeDevice::ConfigPort))
            list << f.hex();
    }
    return list;
}

QVariantList DeviceRig::frameTimes(const QString &ip) const
{
    QVariantList list;
    if (RigDevice *dev = devices.value(ip)) {
        for (const FakeDevice::Frame &f : dev->frames(FakeDevice::CommandPort))
            list << double(f.atMs);
    }
    return list;
}

bool DeviceRig::forgeSearchReplies(const QString &fromIp, const QString &toIp, int first, int count)
{
    delete forger;
    forger = new ReplyForger;
    return forger->start(QHostAddress(fromIp), QHostAddress(toIp), first, count);
}

int DeviceRig::forgedSent() const
{
    return forger ? forger->sent() : 0;
}

QString DeviceRig::forgedMac(int i) const
{
    return ReplyForger::macOf(i);
}

int DeviceRig::loadAllCores(int seconds)
{
    endLoad();
    const int cores = qMax(1, QThread::idealThreadCount());
    for (int i = 0; i < cores; ++i) {
        auto *p = new QProcess;
        // timeout bounds the loop even if this process dies without ending it,
        // and passes a terminate on to the loop.
        p->start(QStringLiteral("timeout"), {QString::number(seconds), QStringLiteral("sh"), QStringLiteral("-c"),
                                            QStringLiteral("while :; do :; done")});
        // The first process that fails to start ends the loop; the returned count is of those that
        // are running.
        if (!p->waitForStarted(3000)) {
            delete p;
            break;
        }
        load << p;
    }
    return load.size();
}

void DeviceRig::endLoad()
{
    for (QProcess *p : qAsConst(load)) {
        p->terminate();
        if (!p->waitForFinished(3000)) {
            p->kill();
            p->waitForFinished(3000);
        }
    }
    qDeleteAll(load);
    load.clear();
}

bool DeviceRig::startDeviceGroup(const QString &first, int count)
{
    // One group per rig: any later call returns false.
    if (group)
        return false;
    group = new FakeDeviceGroup;
    return group->start(first, count);
}

QVariantList DeviceRig::broadcastTimes(const QString &ip) const
{
    QVariantList list;
    if (RigDevice *dev = devices.value(ip)) {
        for (const FakeDevice::Frame &f : dev->frames(FakeDevice::ConfigPort)) {
            if (f.broadcast)
                list << double(f.atMs);
        }
    }
    return list;
}

QVariantList DeviceRig::groupBroadcastTimes(int i) const
{
    QVariantList list;
    if (!group || i < 0 || i >= group->size())
        return list;
    for (const FakeDevice::Frame &f : group->at(i)->frames(FakeDevice::ConfigPort)) {
        if (f.broadcast)
            list << double(f.atMs);
    }
    return list;
}

int DeviceRig::udpDrops(const QString &ip, int port) const
{
    // Lines of /proc/net/udp: "sl local_address rem_address st ... drops",
    // the local address as the host-order hex of the IPv4 address and port.
    const quint32 v4 = QHostAddress(ip).toIPv4Address();
    const quint32 raw = ((v4 & 0xff) << 24) | ((v4 & 0xff00) << 8) | ((v4 >> 8) & 0xff00) | (v4 >> 24);
    const QString local = QStringLiteral("%1:%2").arg(raw, 8, 16, QLatin1Char('0'))
                                  .arg(port, 4, 16, QLatin1Char('0')).toUpper();
    QFile table(QStringLiteral("/proc/net/udp"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    // A file of /proc has no size: read it whole.
    const QList<QByteArray> lines = table.readAll().split('\n');
    int drops = -1;
    for (const QByteArray &line : lines) {
        const QStringList fields = QString::fromLatin1(line).simplified().split(QLatin1Char(' '));
        // Short lines, such as the trailing empty one, are skipped, and only sockets bound to
        // exactly this address and port count.
        if (fields.size() < 13 || fields.at(1) != local)
            continue;
        // The first match turns -1 into 0; each further socket on the same address and port adds
        // its drops.
        drops = qMax(drops, 0) + fields.last().toInt();
    }
    return drops;
}

void DeviceRig::startHeartbeat()
{
    // Drops the previous lambda, so a restart does not count each beat twice.
    heartbeat.disconnect();
    heartbeat.setTimerType(Qt::PreciseTimer);
    connect(&heartbeat, &QTimer::timeout, this, [this] {
        // A gap over 100 ms is added whole to stalls, not just its excess: a 130 ms gap adds 130.
        const qint64 gap = sinceBeat.restart();
        longestGap = qMax(longestGap, gap);
        if (gap > kStallMs)
            stalls += gap;
    });
    longestGap = 0;
    stalls = 0;
    sinceBeat.start();
    heartbeat.start(5);
}

double DeviceRig::longestHeartbeatGapMs() const
{
    if (!heartbeat.isActive())
        return -1;
    // Returns -1 before startHeartbeat; the time since the last beat also counts, so a thread held
    // right up to this call still shows.
    return double(qMax(longestGap, sinceBeat.elapsed()));
}

double DeviceRig::heartbeatStallsMs() const
{
    if (!heartbeat.isActive())
        return -1;
    const qint64 current = sinceBeat.elapsed();
    // The running gap counts only once it exceeds 100 ms, as a finished gap would.
    return double(stalls + (current > kStallMs ? current : 0));
}

double DeviceRig::nowMs() const
{
    return double(FakeDevice::clockMs());
}

void DeviceRig::clearFrames()
{
    for (RigDevice *dev : qAsConst(devices))
        dev->clearFrames();
}

QByteArray DeviceRig::readBackFrame(const QVariantList &corners, int code)
{
    // Builds "55", then "11", then for each window its number as a byte and its four corners as
    // words, then the code byte and a 00 byte, and last the CRC over everything after "55".
    // corners.size() / 4 windows are written: 16 numbers give four windows, and a leftover of 1 to
    // 3 numbers is dropped.
    const int n = corners.size() / 4;
    QString hex = QStringLiteral("11");
    for (int k = 0; k < n; ++k) {
        hex += byteToHex(k + 1);
        for (int i = 0; i < 4; ++i)
            hex += wordToHex(corners.at(4 * k + i).toInt());
    }
    hex += byteToHex(code) + QStringLiteral("00");
    hex += crc16Hex(hex);
    QByteArray bytes;
    hexTextToBytes(QStringLiteral("55") + hex, bytes);
    return bytes;
}

void DeviceRig::setReadBack(const QString &ip, int scene, const QVariantList &corners, int code)
{
    if (RigDevice *dev = devices.value(ip))
        dev->setScene(scene, readBackFrame(corners, code));
}

void DeviceRig::setVersion(const QString &ip, const QString &text)
{
    if (RigDevice *dev = devices.value(ip))
        dev->setVersion(text.toUtf8());
}

bool DeviceRig::startSerial()
{
    // Refused while a serial device is live; after endSerialLink a new one replaces it, and the
    // port folder is pointed at the new device's folder so the interface finds it by serialName().
    if (serial && !serialEnded)
        return false;
    delete serial;
    serialEnded = false;
    serial = new RigSerialDevice;
    if (!serial->start())
        return false;
    setPortDeviceFolder(serial->folder());
    return true;
}

void DeviceRig::endSerialLink()
{
    if (!serial)
        return;
    serial->endLink();
    serialEnded = true;
}

QString DeviceRig::serialName() const
{
    return serial ? serial->hostName() : QString();
}

void DeviceRig::setSerialMode(const QString &mode)
{
    if (serial)
        serial->setMode(mode);
}

QStringList DeviceRig::serialFrames() const
{
    return serial ? serial->frames() : QStringList();
}

void DeviceRig::clearSerialFrames()
{
    if (serial)
        serial->clearFrames();
}

void DeviceRig::setSerialReadBack(int scene, const QVariantList &corners, int code)
{
    if (serial)
        serial->setScene(scene, readBackFrame(corners, code));
}

void DeviceRig::setSerialVersion(const QString &text)
{
    if (serial)
        serial->setVersion(text.toUtf8());
}

void DeviceRig::setSerialAnswerDelay(int ms)
{
    if (serial)
        serial->setAnswerDelay(ms);
}

void DeviceRig::setSerialLateReadBack(int nth, int ms)
{
    if (serial)
        serial->setLateReadBack(nth, ms);
}

void DeviceRig::setSerialInTurn(bool inTurn)
{
    if (serial)
        serial->setInTurn(inTurn);
}

QStringList DeviceRig::serialReadBackLog() const
{
    return serial ? serial->readBackLog() : QStringList();
}

QString DeviceRig::commandOf(const QString &frameHex) const
{
    // A frame is "55", the command, two hex digits of sequence and four of CRC, so size - 8 is the
    // command's length: in a 20-digit frame the command is digits 2 to 13 and the sequence 14 to
    // 15. The frame is rebuilt from these parts and must match exactly, so a wrong CRC or sequence
    // gives "".
    if (frameHex.size() < 10 || !frameHex.startsWith(QLatin1String("55")))
        return QString();
    const QString cmd = frameHex.mid(2, frameHex.size() - 8);
    const int seq = frameHex.mid(frameHex.size() - 6, 2).toInt(nullptr, 16);
    return commandFrame(cmd, seq) == frameHex ? cmd : QString();
}

QString DeviceRig::sceneCommand(int channels, double dispW, double dispH, const QString &coord,
                                int scene) const
{
    if (channels == 9)
        return storeScenceCommand9ch(coordsToHex9ch(dispW, dispH, coord, 0), scene);
    return storeScenceCommand4ch(coordsToHex4ch(dispW, dispH, coord, 0), scene);
}

// The :: names the global protocol function, which the member of the same name hides; the same
// holds for the lines below.
QString DeviceRig::borderCommand(int borderEn) const { return ::borderCommand(borderEn); }
QString DeviceRig::resolutionCommand(int code) const { return ::resolutionCommand(code); }
QString DeviceRig::playCommand() const { return playScenceCommand(); }
QString DeviceRig::stopCommand() const { return stopScenceCommand(); }
QString DeviceRig::intervalCommand(const QString &seconds) const { return playTimeCommand(seconds); }
QString DeviceRig::readBackCommand(int scene) const { return ::readBackCommand(scene); }
QString DeviceRig::versionCommand() const { return ::versionCommand(); }

bool DeviceRig::holdStoreLock(const QString &file, const QString &kind, int ms)
{
    return storeLocks.take(QDir::current().absoluteFilePath(file), kind, ms);
}

void DeviceRig::releaseStoreLocks()
{
    storeLocks.release();
}

void DeviceRig::endStoreLocks()
{
    storeLocks.letGo();
}

namespace {

// "ch1_x text, ch1_y text, ..." for the windows of a stored layout.
QString modeColumnList(int windows)
{
    QStringList columns;
    for (int n = 1; n <= windows; ++n) {
        for (const char *field : {"x", "y", "w", "h"})
            columns << QStringLiteral("ch%1_%2 text").arg(n).arg(QLatin1String(field));
    }
    return columns.join(QStringLiteral(", "));
}

// Runs one select on a connection of its own and gives each row's fields
// joined by ",".
QStringList selectRows(const QString &file, const QString &sql)
{
    // The connection name is fixed, and the connection is added and removed on each call. The
    // database and query live in the inner block so that both are gone before removeDatabase runs.
    // A failed query leaves one error row, since next() then returns false.
    const QString name = QStringLiteral("rig-read");
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QDir::current().absoluteFilePath(file));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            rows << QStringLiteral("error: ") + db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec(sql))
                rows << QStringLiteral("error: ") + q.lastError().text();
            while (q.next()) {
                QStringList fields;
                for (int i = 0; i < q.record().count(); ++i)
                    fields << q.value(i).toString();
                rows << fields.join(QLatin1Char(','));
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

} // namespace

QStringList DeviceRig::storedDevices(const QString &file) const
{
    return selectRows(file, QStringLiteral("select name, ip, mac from device order by rowid"));
}

QStringList DeviceRig::storedColumn(const QString &file, const QString &table, const QString &column) const
{
    return selectRows(file, QStringLiteral("select %1 from %2 order by rowid").arg(column, table));
}

bool DeviceRig::seedDevices(const QString &file, const QStringList &rows)
{
    const QString name = QStringLiteral("rig-seed");
    // Every table a file that the application made holds.
    const QStringList schema{
        QStringLiteral("create table device (name text, ip text, mac text, port integer, "
                       "mode text, define_num text, reso text)"),
        QStringLiteral("create table argument (channel text, block text)"),
        QStringLiteral("create table self_define_4ch (name text, disp_w text, disp_h text, %1)")
            .arg(modeColumnList(4)),
        QStringLiteral("create table self_define_9ch (name text, disp_w text, disp_h text, %1)")
            .arg(modeColumnList(9))};
    // ok turns false at the first failing step and stays so: an existing table, a row not of
    // exactly three fields, a failed prepare or a failed insert. An empty rows list succeeds once
    // the tables are made.
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QDir::current().absoluteFilePath(file));
        if (db.open()) {
            QSqlQuery q(db);
            ok = true;
            for (const QString &sql : schema)
                ok = ok && q.exec(sql);
            for (const QString &row : rows) {
                const QStringList f = row.split(QLatin1Char(','));
                ok = ok && f.size() == 3
                     && q.prepare(QStringLiteral("insert into device values (?, ?, ?, 8234, '', '', '')"));
                if (!ok)
                    break;
                q.addBindValue(f.at(0));
                q.addBindValue(f.at(1));
                q.addBindValue(f.at(2));
                ok = q.exec();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool DeviceRig::enterFolder(const QString &folder)
{
    QDir here = QDir::current();
    return here.mkpath(folder) && QDir::setCurrent(here.absoluteFilePath(folder));
}

bool DeviceRig::setFolderReadOnly(const QString &folder, bool readOnly)
{
#ifdef Q_OS_LINUX
    const QByteArray path = QFile::encodeName(QDir::current().absoluteFilePath(folder));
    if (readOnly) {
        // The folder is bound onto itself, then the bind is remounted read-only; if this second
        // step fails, the first is undone.
        if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0)
            return false;
        if (::mount(nullptr, path.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            ::umount2(path.constData(), MNT_DETACH);
            return false;
        }
        readOnlyFolders << QFile::decodeName(path);
        // The working folder is looked up anew, through the mount on top.
        QDir::setCurrent(QFile::decodeName(path));
        return true;
    }
    // Only a folder this rig made read-only, under the same absolute path, is unmounted; the
    // detach lets the unmount go ahead even while files in the folder are in use.
    if (!readOnlyFolders.removeOne(QFile::decodeName(path)))
        return false;
    const bool done = ::umount2(path.constData(), MNT_DETACH) == 0;
    QDir::setCurrent(QFile::decodeName(path));
    return done;
#else
    Q_UNUSED(folder)
    Q_UNUSED(readOnly)
    return false;
#endif
}

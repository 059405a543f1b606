#include "fakedevice.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QMutexLocker>
#include <QTimer>
#include <QUdpSocket>

#ifdef Q_OS_LINUX
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>
#endif

namespace {

// The kernel's arrival time of the datagram last read from the socket, on
// the device clock, so that a frame's time is when it came and not when the
// reading thread got round to it; fallbackMs when the system cannot tell.
qint64 arrivalMs(QUdpSocket *socket, qint64 fallbackMs)
{
#ifdef Q_OS_LINUX
    timeval tv{};
    if (ioctl(int(socket->socketDescriptor()), SIOCGSTAMP, &tv) != 0)
        return fallbackMs;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const qint64 ageUs = (qint64(now.tv_sec) - qint64(tv.tv_sec)) * 1000000
                         + (qint64(now.tv_nsec) / 1000 - qint64(tv.tv_usec));
    // A stamp from the future or from long ago is no arrival time (the wall
    // clock was set meanwhile).
    if (ageUs < 0 || ageUs > 60LL * 1000000)
        return fallbackMs;
    return fallbackMs - ageUs / 1000;
#else
    Q_UNUSED(socket)
    return fallbackMs;
#endif
}

#ifdef Q_OS_LINUX
qint64 realUs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000 + qint64(now.tv_nsec) / 1000;
}

// Linux stamps arriving datagrams only while some socket asks for stamps,
// and it switches stamping on through deferred work when the first socket
// asks: a datagram that arrives before that work has run carries no stamp,
// and SIOCGSTAMP then answers the time of the query instead. So one socket
// of our own asks, stays open for the life of the process (keeping stamping
// on for every device after it), and sends itself a datagram until one
// comes back stamped: its stamp must predate the read by the time it was
// left waiting.
struct StampKeeper {
    int fd = -1;
    bool live = false;
    QString reason;

    StampKeeper()
    {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in self{};
        self.sin_family = AF_INET;
        self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof self;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&self), sizeof self) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr *>(&self), &len) != 0) {
            reason = QStringLiteral("no loopback socket to probe arrival stamps: %1")
                         .arg(QString::fromLocal8Bit(strerror(errno)));
            return;
        }
        timeval tv{};
        ::ioctl(fd, SIOCGSTAMP, &tv); // asks for stamps; nothing read yet
        const qint64 heldUs = 20000;
        QElapsedTimer spent;
        spent.start();
        for (int attempt = 0; attempt < 100 && spent.elapsed() < 5000; ++attempt) {
            const char probe = 'p';
            if (::sendto(fd, &probe, 1, 0, reinterpret_cast<sockaddr *>(&self), sizeof self) != 1) {
                reason = QStringLiteral("cannot send the stamp probe: %1")
                             .arg(QString::fromLocal8Bit(strerror(errno)));
                return;
            }
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 500) != 1)
                continue;
            // The probe waits a known time in the socket before it is read.
            const qint64 arrivedBy = realUs();
            while (realUs() - arrivedBy < heldUs) {
                const timespec pause{0, 1000000};
                nanosleep(&pause, nullptr);
            }
            char got;
            if (::recv(fd, &got, 1, 0) != 1)
                continue;
            const qint64 readAt = realUs();
            if (::ioctl(fd, SIOCGSTAMP, &tv) != 0) {
                reason = QStringLiteral("the kernel gives no arrival stamps: %1")
                             .arg(QString::fromLocal8Bit(strerror(errno)));
                return;
            }
            const qint64 ageUs = readAt - (qint64(tv.tv_sec) * 1000000 + tv.tv_usec);
            if (ageUs >= heldUs - 1000 && ageUs < 60LL * 1000000) {
                live = true;
                return;
            }
        }
        reason = QStringLiteral("the kernel did not start stamping arrivals within %1 ms")
                     .arg(spent.elapsed());
    }
};

// Whether frames carry their kernel arrival time; why not when they cannot.
bool arrivalStampsLive(QString *why)
{
    static const StampKeeper keeper; // thread-safe, once per process
    if (why)
        *why = keeper.reason;
    return keeper.live;
}
#endif

// Makes the kernel stamp the datagrams of a socket as they arrive.
void enableArrivalStamps(QUdpSocket *socket)
{
#ifdef Q_OS_LINUX
    // The first query switches stamping on; its answer is of no use.
    timeval tv{};
    ioctl(int(socket->socketDescriptor()), SIOCGSTAMP, &tv);
#else
    Q_UNUSED(socket)
#endif
}

} // namespace

FakeDevice::FakeDevice(const QString &ip, QObject *parent)
    : QObject(parent), address(ip)
{
    qRegisterMetaType<QHostAddress>("QHostAddress");
    const quint32 v4 = address.toIPv4Address();
    deviceMac = QByteArray::fromHex("0200") + char(v4 >> 24) + char(v4 >> 16) + char(v4 >> 8) + char(v4);
}

FakeDevice::~FakeDevice() = default;

bool FakeDevice::start()
{
#ifdef Q_OS_LINUX
    // Frame times are arrival times; a device that could only give read
    // times would let timing checks pass or fail for the wrong reason.
    QString why;
    if (!arrivalStampsLive(&why)) {
        qWarning().noquote() << "fake device" << ip() << "cannot start:" << why;
        return false;
    }
#endif
    cmdSocket = new QUdpSocket(this);
    cfgSocket = new QUdpSocket(this);
    bcastSocket = new QUdpSocket(this);
    if (!cmdSocket->bind(address, CommandPort) || !cfgSocket->bind(address, ConfigPort))
        return false;
    // Linux hands a broadcast only to sockets bound to the wildcard or the
    // broadcast address; shared, so every fake device hears it.
    if (!bcastSocket->bind(QHostAddress(QHostAddress::Broadcast), ConfigPort,
                           QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
        return false;
    enableArrivalStamps(cmdSocket);
    enableArrivalStamps(cfgSocket);
    enableArrivalStamps(bcastSocket);
    connect(cmdSocket, &QUdpSocket::readyRead, this, &FakeDevice::readCommand);
    connect(cfgSocket, &QUdpSocket::readyRead, this, &FakeDevice::readConfig);
    connect(bcastSocket, &QUdpSocket::readyRead, this, &FakeDevice::readBroadcast);
    return true;
}

void FakeDevice::setMac(const QByteArray &mac)
{
    QMutexLocker locker(&lock);
    deviceMac = mac;
}

QByteArray FakeDevice::mac() const
{
    QMutexLocker locker(&lock);
    return deviceMac;
}

void FakeDevice::setSearchReplySize(int size)
{
    QMutexLocker locker(&lock);
    searchReplySize = size;
}

void FakeDevice::setSearchAnswer(int fromCopy, int delayMs)
{
    QMutexLocker locker(&lock);
    searchFromCopy = fromCopy;
    searchDelayMs = delayMs;
}

void FakeDevice::setConfigAnswer(ConfigAnswer answer)
{
    QMutexLocker locker(&lock);
    configAnswer = answer;
}

void FakeDevice::setLateReadBack(int scene, int delayMs)
{
    QMutexLocker locker(&lock);
    lateScene = scene;
    lateSceneMs = delayMs;
    lateFrame.clear();
}

QByteArray FakeDevice::searchRequest()
{
    return QByteArray("0123456789").repeated(4);
}

QByteArray FakeDevice::searchReply() const
{
    // MAC in bytes 0-5, the address last octet first in bytes 13-16.
    QByteArray reply(35, char(0x5a));
    reply.replace(0, 6, mac());
    const quint32 v4 = address.toIPv4Address();
    reply[13] = char(v4);
    reply[14] = char(v4 >> 8);
    reply[15] = char(v4 >> 16);
    reply[16] = char(v4 >> 24);
    return reply;
}

void FakeDevice::setMode(Mode mode, int arg)
{
    QMutexLocker locker(&lock);
    currentMode = mode;
    modeArg = arg;
    queueFreeAtMs = 0;
}

void FakeDevice::setSplitGap(int ms)
{
    QMutexLocker locker(&lock);
    splitGapMs = ms;
}

FakeDevice::Mode FakeDevice::mode() const
{
    QMutexLocker locker(&lock);
    return currentMode;
}

QList<FakeDevice::Frame> FakeDevice::frames() const
{
    QMutexLocker locker(&lock);
    return received;
}

QList<FakeDevice::Frame> FakeDevice::frames(quint16 port) const
{
    QList<Frame> result;
    for (const Frame &f : frames()) {
        if (f.port == port)
            result << f;
    }
    return result;
}

int FakeDevice::frameCount(quint16 port) const
{
    return frames(port).size();
}

void FakeDevice::clearFrames()
{
    QMutexLocker locker(&lock);
    received.clear();
}

void FakeDevice::sendFrom(quint16 port, const QHostAddress &to, quint16 toPort, const QByteArray &bytes)
{
    QMetaObject::invokeMethod(this, "doSend", Qt::AutoConnection, Q_ARG(quint16, port),
                              Q_ARG(QHostAddress, to), Q_ARG(quint16, toPort), Q_ARG(QByteArray, bytes));
}

void FakeDevice::doSend(quint16 port, QHostAddress to, quint16 toPort, QByteArray bytes)
{
    if (QUdpSocket *socket = socketFor(port))
        socket->writeDatagram(bytes, to, toPort);
}

qint64 FakeDevice::clockMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

quint16 FakeDevice::crc16(const QByteArray &bytes)
{
    quint16 crc = 0xFFFF;
    for (char c : bytes) {
        crc ^= quint16(quint8(c)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

QByteArray FakeDevice::ackFor(int seq, bool accepted)
{
    QByteArray body;
    body.append(char(accepted ? 0x10 : 0xE0));
    body.append(char((seq + 1) & 0xFF));
    const quint16 crc = crc16(body);
    return QByteArray(1, char(0x55)) + body + char(crc >> 8) + char(crc & 0xFF);
}

int FakeDevice::frameSeq(const QByteArray &frame)
{
    const int n = frame.size();
    if (n < 5 || quint8(frame[0]) != 0x55)
        return -1;
    const quint16 crc = quint16(quint8(frame[n - 2]) << 8 | quint8(frame[n - 1]));
    if (crc16(frame.mid(1, n - 3)) != crc)
        return -1;
    return quint8(frame[n - 3]);
}

QList<QByteArray> FakeDevice::commandReply(const QByteArray &frame, int copy)
{
    Mode m;
    int arg;
    QList<QByteArray> answer;
    const int seq = frameSeq(frame);
    const quint8 code = quint8(frame[1]);
    {
        QMutexLocker locker(&lock);
        m = currentMode;
        arg = modeArg;
        if (m != Reject && m != Silent)
            keep(frame);
        if (code == 0xA6) {
            QVector<quint16> corners = cornersLocked(quint8(frame[2]));
            if (corners.isEmpty())
                corners.fill(0, 16);
            answer << readBackFrame(corners, currentResolution);
        } else if (code == 0xFF) {
            answer = versionReply;
        } else {
            answer << ackFor(seq, true);
        }
    }
    switch (m) {
    case Silent:
        return {};
    case Reject:
        return {ackFor(seq, false)};
    case AcknowledgeNth:
        return copy == arg ? answer : QList<QByteArray>{};
    case WrongCrc:
        // The version text has no CRC to spoil.
        if (code != 0xFF && !answer.isEmpty()) {
            QByteArray &d = answer[0];
            d[d.size() - 1] = char(d.at(d.size() - 1) ^ 0x01);
        }
        return answer;
    case WrongSequence:
        // Only acknowledgements carry a sequence number.
        if (code != 0xA6 && code != 0xFF)
            return {ackFor(seq - 1, true)};
        return answer;
    case Split: {
        QList<QByteArray> halves;
        for (const QByteArray &d : answer)
            halves << d.left(d.size() / 2) << d.mid(d.size() / 2);
        return halves;
    }
    case Acknowledge:
    case Late:
    case Queue:
        break;
    }
    return answer;
}

void FakeDevice::keep(const QByteArray &frame)
{
    const int n = frame.size();
    const quint8 code = quint8(frame[1]);
    if (code == 0xA7 && n == 6) {
        currentResolution = quint8(frame[2]);
    } else if (code == 0xA5 && (n - 6) % 9 == 0) {
        // Items of nine bytes: the item's number, then x1, y1, x2, y2.
        const int items = (n - 6) / 9;
        if (items != 8 && items != 18)
            return;
        QList<QByteArray> windows;
        for (int i = 0; i < items; ++i)
            windows << frame.mid(2 + 9 * i + 1, 8);
        scenes[quint8(frame[n - 4])] = windows;
    }
}

QVector<quint16> FakeDevice::cornersLocked(int scene) const
{
    QVector<quint16> corners;
    const QList<QByteArray> windows = scenes.value(scene);
    if (windows.isEmpty())
        return corners;
    const int count = windows.size() / 2;
    const int first = currentResolution == 0 ? 0 : count;
    for (int k = 0; k < count; ++k) {
        const QByteArray &w = windows.at(first + k);
        for (int c = 0; c < 4; ++c)
            corners << quint16(quint8(w[2 * c]) << 8 | quint8(w[2 * c + 1]));
    }
    return corners;
}

QVector<quint16> FakeDevice::storedCorners(int scene) const
{
    QMutexLocker locker(&lock);
    return cornersLocked(scene);
}

int FakeDevice::resolution() const
{
    QMutexLocker locker(&lock);
    return currentResolution;
}

void FakeDevice::setVersionReply(const QList<QByteArray> &datagrams)
{
    QMutexLocker locker(&lock);
    versionReply = datagrams;
}

QByteArray FakeDevice::readBackFrame(const QVector<quint16> &corners, int resolution)
{
    QByteArray f;
    f.append(char(0x55)).append(char(0x11));
    const int windows = corners.size() / 4;
    for (int k = 0; k < windows; ++k) {
        f.append(char(k + 1));
        for (int c = 0; c < 4; ++c) {
            const quint16 v = corners.at(4 * k + c);
            f.append(char(v >> 8)).append(char(v & 0xFF));
        }
    }
    f.append(char(resolution)).append(char(0x00));
    const quint16 crc = crc16(f.mid(1));
    return f + char(crc >> 8) + char(crc & 0xFF);
}

QList<QByteArray> FakeDevice::configReply(const QByteArray &datagram)
{
    int size;
    ConfigAnswer answer;
    QByteArray ownMac;
    {
        QMutexLocker locker(&lock);
        size = searchReplySize;
        answer = configAnswer;
        ownMac = deviceMac;
    }
    if (datagram == searchRequest()) {
        if (size <= 0)
            return {};
        QByteArray reply = searchReply();
        reply.resize(size);
        return {reply};
    }
    // A configuration datagram is for the device whose MAC it starts with.
    if (datagram.size() == 40 && datagram.left(6) == ownMac) {
        QByteArray echo = datagram;
        switch (answer) {
        case NoEcho:
            return {};
        case WrongEcho:
            echo[39] = char(echo[39] ^ 0x01);
            break;
        case EchoConfig:
            break;
        }
        return {echo};
    }
    return {};
}

QUdpSocket *FakeDevice::socketFor(quint16 port) const
{
    return port == ConfigPort ? cfgSocket : cmdSocket;
}


QList<FakeDevice::Frame> FakeDevice::readAll(QUdpSocket *socket, quint16 port)
{
    QList<Frame> got;
    while (socket->hasPendingDatagrams()) {
        Frame f;
        f.port = port;
        f.bytes.resize(int(qMax<qint64>(socket->pendingDatagramSize(), 0)));
        socket->readDatagram(f.bytes.data(), f.bytes.size(), &f.from, &f.fromPort);
        f.atMs = arrivalMs(socket, clockMs());
        got << f;
    }
    return got;
}

void FakeDevice::readCommand()
{
    for (const Frame &f : readAll(cmdSocket, CommandPort)) {
        int copy = 1;
        int delay = 0;
        int gap = 0;
        {
            QMutexLocker locker(&lock);
            for (const Frame &old : received) {
                if (old.port == CommandPort && old.bytes == f.bytes)
                    ++copy;
            }
            received << f;
            if (currentMode == Late || currentMode == Split)
                delay = modeArg;
            if (currentMode == Split)
                gap = splitGapMs;
            int takes = modeArg;
            // The chosen request is the first read-back of its scene that
            // comes; its later copies are the same frame.
            const bool readBack = f.bytes.size() == 6 && quint8(f.bytes[1]) == 0xA6 && frameSeq(f.bytes) >= 0;
            if (readBack && lateScene > 0 && lateFrame.isEmpty() && quint8(f.bytes[2]) == lateScene)
                lateFrame = f.bytes;
            if (readBack && !lateFrame.isEmpty() && f.bytes == lateFrame) {
                delay = int(qMax<qint64>(0, f.atMs + lateSceneMs - clockMs()));
                takes = lateSceneMs;
            }
            if (currentMode == Queue && frameSeq(f.bytes) >= 0) {
                const qint64 answerAt = qMax(f.atMs, queueFreeAtMs) + takes;
                queueFreeAtMs = answerAt;
                delay = int(qMax<qint64>(0, answerAt - clockMs()));
            }
        }
        emit frameReceived(CommandPort, f.bytes);
        if (frameSeq(f.bytes) < 0)
            continue;
        const QList<QByteArray> answer = commandReply(f.bytes, copy);
        if (gap <= 0) {
            reply(CommandPort, f.from, f.fromPort, answer, delay);
            continue;
        }
        // The first half at the delay, each further half the gap after the one before.
        for (int i = 0; i < answer.size(); ++i)
            reply(CommandPort, f.from, f.fromPort, {answer.at(i)}, delay + i * gap);
    }
}

void FakeDevice::readConfig()
{
    for (const Frame &f : readAll(cfgSocket, ConfigPort)) {
        {
            QMutexLocker locker(&lock);
            received << f;
        }
        emit frameReceived(ConfigPort, f.bytes);
        answerConfig(f);
    }
}

void FakeDevice::answerConfig(const Frame &f)
{
    int delay = 0;
    if (f.bytes == searchRequest()) {
        QMutexLocker locker(&lock);
        int copy = 0;
        for (const Frame &old : received) {
            if (old.port == ConfigPort && old.bytes == f.bytes)
                ++copy;
        }
        if (copy < searchFromCopy)
            return;
        delay = searchDelayMs;
    }
    reply(ConfigPort, f.from, f.fromPort, configReply(f.bytes), delay);
}

void FakeDevice::readBroadcast()
{
    QList<Frame> got = readAll(bcastSocket, ConfigPort);
    for (Frame &f : got) {
        f.broadcast = true;
        {
            QMutexLocker locker(&lock);
            received << f;
        }
        emit frameReceived(ConfigPort, f.bytes);
        // Answered from the device's own address, as a device would.
        answerConfig(f);
    }
}

void FakeDevice::reply(quint16 port, const QHostAddress &to, quint16 toPort,
                       const QList<QByteArray> &datagrams, int delayMs)
{
    if (datagrams.isEmpty())
        return;
    if (delayMs > 0) {
        // Precise also beyond 2 s, where a plain single shot may fire 5% late.
        QTimer::singleShot(delayMs, Qt::PreciseTimer, this, [this, port, to, toPort, datagrams]() {
            reply(port, to, toPort, datagrams, 0);
        });
        return;
    }
    for (const QByteArray &d : datagrams)
        socketFor(port)->writeDatagram(d, to, toPort);
}

FakeDeviceGroup::FakeDeviceGroup()
{
    thread.start();
}

FakeDeviceGroup::~FakeDeviceGroup()
{
    // A finishing thread carries out the deferred deletions posted to it.
    for (FakeDevice *device : devices)
        device->deleteLater();
    thread.quit();
    thread.wait();
}

bool FakeDeviceGroup::start(const QString &first, int count, FakeDevice::Mode mode, int modeArg)
{
    const quint32 base = QHostAddress(first).toIPv4Address();
    for (int i = 0; i < count; ++i) {
        auto *device = new FakeDevice(QHostAddress(base + quint32(i)).toString());
        device->setMode(mode, modeArg);
        device->moveToThread(&thread);
        devices << device;
        bool ok = false;
        QMetaObject::invokeMethod(device, "start", Qt::BlockingQueuedConnection, Q_RETURN_ARG(bool, ok));
        if (!ok)
            return false;
    }
    return true;
}

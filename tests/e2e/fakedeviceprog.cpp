// Fake devices as a program of their own, for tests that run the real
// application: started in the device namespace, they answer the device
// search, the network configuration, scene stores, read-backs and version
// requests the way a video layout processor does, and write every datagram
// they receive to a record file, one line each:
//     <ms since start> <device address> <port> <hex text>
// "ready" goes to standard output once every socket is bound.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QMap>
#include <QMetaEnum>
#include <QSocketNotifier>
#include <QTextStream>
#include <QUdpSocket>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "fakedevice.h"

namespace {

QFile *recordFile = nullptr;

void record(const QString &ip, quint16 port, const QByteArray &bytes)
{
    QTextStream s(recordFile);
    s << FakeDevice::clockMs() << ' ' << ip << ' ' << port << ' ' << bytes.toHex() << '\n';
    s.flush();
    recordFile->flush();
}

quint16 word(const QByteArray &b, int at)
{
    return quint16(quint8(b[at]) << 8 | quint8(b[at + 1]));
}

void appendWord(QByteArray &b, quint16 v)
{
    b.append(char(v >> 8));
    b.append(char(v & 0xFF));
}

// A device that keeps what it is told: the four scenes (both resolutions'
// windows), the output resolution, its MAC address.
class LayoutDevice : public FakeDevice
{
public:
    LayoutDevice(const QString &ip, const QByteArray &mac, const QString &version)
        : FakeDevice(ip), mac(mac), version(version.toUtf8())
    {
        connect(this, &FakeDevice::frameReceived, this,
                [this](quint16 port, const QByteArray &bytes) { record(this->ip(), port, bytes); },
                Qt::DirectConnection);
    }

    // A datagram that reached the device as a broadcast on the configuration port.
    void broadcast(const QByteArray &datagram, const QHostAddress &from, quint16 fromPort)
    {
        record(ip(), ConfigPort, datagram);
        for (const QByteArray &d : configReply(datagram))
            sendFrom(ConfigPort, from, fromPort, d);
    }

protected:
    QList<QByteArray> commandReply(const QByteArray &frame, int copy) override
    {
        const quint8 code = quint8(frame[1]);
        const QByteArray operands = frame.mid(2, frame.size() - 5);
        if (code == 0xa5 && copy == 1)
            storeScene(operands);
        if (code == 0xa7 && operands.size() == 1)
            resolution = quint8(operands[0]);
        if (code == 0xa6 && operands.size() == 1 && mode() != Silent)
            return {readBack(quint8(operands[0]))};
        if (code == 0xff && mode() != Silent)
            return {version};
        return FakeDevice::commandReply(frame, copy);
    }

    QList<QByteArray> configReply(const QByteArray &datagram) override
    {
        if (mode() == Silent)
            return {};
        if (datagram == QByteArray("0123456789").repeated(4)) {
            QByteArray reply(35, '\0');
            reply.replace(0, 6, mac);
            const quint32 a = QHostAddress(ip()).toIPv4Address();
            for (int i = 0; i < 4; ++i)
                reply[13 + i] = char((a >> (8 * i)) & 0xFF);   // last field first
            return {reply};
        }
        // The network configuration for this device is acknowledged by its echo.
        if (datagram.size() == 40 && datagram.left(6) == mac)
            return {datagram};
        return {};
    }

private:
    struct Window { quint16 x1, y1, x2, y2; };

    void storeScene(const QByteArray &operands)
    {
        // Numbered windows of 9 bytes, then the scene byte.
        const int items = (operands.size() - 1) / 9;
        if (items != 8 && items != 18)
            return;
        const int n = items / 2;
        QList<Window> small, large;
        for (int k = 0; k < items; ++k) {
            const int at = 9 * k + 1;
            const Window w{word(operands, at), word(operands, at + 2), word(operands, at + 4),
                           word(operands, at + 6)};
            (k < n ? small : large) << w;
        }
        const int scene = quint8(operands[operands.size() - 1]);
        scenes720[scene] = small;
        scenes1080[scene] = large;
        windowCount = n;
    }

    QByteArray readBack(int scene) const
    {
        const QList<Window> stored = (resolution == 0 ? scenes720 : scenes1080).value(scene);
        QByteArray body;
        body.append(char(0x11));
        for (int k = 0; k < windowCount; ++k) {
            const Window w = stored.value(k, Window{0, 0, 0, 0});
            body.append(char(k + 1));
            appendWord(body, w.x1);
            appendWord(body, w.y1);
            appendWord(body, w.x2);
            appendWord(body, w.y2);
        }
        body.append(char(resolution));
        body.append(char(0));
        const quint16 crc = crc16(body);
        QByteArray frame(1, char(0x55));
        frame += body;
        appendWord(frame, crc);
        return frame;
    }

    QByteArray mac;
    QByteArray version;
    QMap<int, QList<Window>> scenes720, scenes1080;
    int windowCount = 4;
    int resolution = 3;
};

int signalPipe[2];

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    p.addOption({QStringLiteral("first"), QStringLiteral("First device address."), QStringLiteral("ip")});
    p.addOption({QStringLiteral("count"), QStringLiteral("Number of devices."), QStringLiteral("n"), QStringLiteral("1")});
    p.addOption({QStringLiteral("mac"), QStringLiteral("First MAC address, 12 hex digits; the others count up."),
                 QStringLiteral("hex"), QStringLiteral("02a0b0c00001")});
    p.addOption({QStringLiteral("mode"), QStringLiteral("How plain commands are answered (Acknowledge, Silent, ...)."),
                 QStringLiteral("mode"), QStringLiteral("Acknowledge")});
    p.addOption({QStringLiteral("version"), QStringLiteral("Version text."), QStringLiteral("text"),
                 QStringLiteral("V1.09")});
    p.addOption({QStringLiteral("record"), QStringLiteral("Record file."), QStringLiteral("file")});
    p.process(app);

    QFile file(p.value(QStringLiteral("record")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fprintf(stderr, "cannot write the record file\n");
        return 2;
    }
    recordFile = &file;

    bool known = false;
    const auto mode = FakeDevice::Mode(QMetaEnum::fromType<FakeDevice::Mode>().keyToValue(
        p.value(QStringLiteral("mode")).toLatin1().constData(), &known));
    const int count = p.value(QStringLiteral("count")).toInt();
    const quint32 first = QHostAddress(p.value(QStringLiteral("first"))).toIPv4Address();
    const quint64 mac = p.value(QStringLiteral("mac")).toULongLong(nullptr, 16);
    if (!known || count < 1 || count > 250 || first == 0) {
        fprintf(stderr, "bad arguments\n");
        return 2;
    }

    QList<LayoutDevice *> devices;
    for (int i = 0; i < count; ++i) {
        const QByteArray macBytes = QByteArray::fromHex(
            QByteArray::number(mac + quint64(i), 16).rightJustified(12, '0'));
        auto *d = new LayoutDevice(QHostAddress(first + quint32(i)).toString(), macBytes,
                                   p.value(QStringLiteral("version")));
        d->setMode(mode);
        if (!d->start()) {
            fprintf(stderr, "cannot bind %s\n", qPrintable(d->ip()));
            return 1;
        }
        devices << d;
    }

    // Broadcasts reach only sockets bound to the wildcard or the broadcast
    // address; the latter does not clash with the devices' own sockets.
    QUdpSocket listener;
    if (!listener.bind(QHostAddress::Broadcast, FakeDevice::ConfigPort)) {
        fprintf(stderr, "cannot bind the broadcast listener\n");
        return 1;
    }
    QObject::connect(&listener, &QUdpSocket::readyRead, [&]() {
        while (listener.hasPendingDatagrams()) {
            QByteArray d(int(qMax<qint64>(listener.pendingDatagramSize(), 0)), '\0');
            QHostAddress from;
            quint16 fromPort = 0;
            listener.readDatagram(d.data(), d.size(), &from, &fromPort);
            for (LayoutDevice *dev : qAsConst(devices))
                dev->broadcast(d, from, fromPort);
        }
    });

    // SIGTERM ends the event loop, so the record is complete.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return 1;
    std::signal(SIGTERM, [](int) { char c = 1; (void)!::write(signalPipe[0], &c, 1); });
    QSocketNotifier sn(signalPipe[1], QSocketNotifier::Read);
    QObject::connect(&sn, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    fprintf(stdout, "ready\n");
    fflush(stdout);
    const int rc = app.exec();
    qDeleteAll(devices);
    return rc;
}

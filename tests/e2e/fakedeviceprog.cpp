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
#include "scenememory.h"

namespace {

QFile *recordFile = nullptr;

void record(const QString &ip, quint16 port, const QByteArray &bytes)
{
    QTextStream s(recordFile);
    s << FakeDevice::clockMs() << ' ' << ip << ' ' << port << ' ' << bytes.toHex() << '\n';
    s.flush();
    recordFile->flush();
}

// A device that keeps the scenes and the output resolution it is told,
// and answers for its own MAC address.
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
            memory.store(operands);
        if (code == 0xa7 && operands.size() == 1)
            memory.setResolution(quint8(operands[0]));
        if (code == 0xa6 && operands.size() == 1 && mode() != Silent)
            return {memory.readBackFrame(quint8(operands[0]))};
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
    QByteArray mac;
    QByteArray version;
    SceneMemory memory;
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

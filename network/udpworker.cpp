#include "udpworker.h"

#include "hextext.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QUdpSocket>

namespace {

// Hundreds of devices answer a search within a few milliseconds, 35 bytes
// each but about 800 bytes of kernel buffer apiece; the system's default
// buffer holds some 250 of them. Linux caps the request at
// net.core.rmem_max.
const int ReceiveBufferBytes = 1024 * 1024;

// Datagrams read per readyRead: enough to empty the buffer of a full
// network's replies at once, few enough that a flood cannot keep the thread
// from its timers; the socket raises readyRead again for the rest.
const int DatagramsPerRead = 1024;

} // namespace

UdpWorker::UdpWorker()
    : udpSocket(new QUdpSocket)
{
}

UdpWorker::~UdpWorker()
{
    udpSocket->close();
    delete udpSocket;
}

void UdpWorker::init(QString hostIp, int hostPort)
{
    const quint16 port = quint16(hostPort);
    if (udpSocket->bind(QHostAddress(hostIp), port,
                        QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        udpSocket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, ReceiveBufferBytes);
        connect(udpSocket, &QUdpSocket::readyRead, this, &UdpWorker::receive);
        receiving = true;
        return;
    }
    qDebug() << "failed to bind" << hostIp << port;
    udpSocket->close();
    emit error();
}

void UdpWorker::send(QString devIp, int devPort, QString cmd)
{
    // What reached the socket while this thread was held up came before
    // the request: it is handed on first, by receive(), which then sends,
    // so that it cannot pass for the request's answer. Reading it here
    // instead would leave the socket's own read notice with nothing to
    // read, and the socket then stops reporting datagrams.
    if (receiving && (!held.isEmpty() || udpSocket->hasPendingDatagrams())) {
        held.append({devIp, devPort, cmd});
        return;
    }
    write(devIp, devPort, cmd);
}

void UdpWorker::write(const QString &devIp, int devPort, const QString &cmd)
{
    // The socket reads a field written with a leading zero as octal (.041
    // as .33), where the device's configuration and the window read it as
    // decimal: such a text would reach another host. It is not sent.
    const QHostAddress to(devIp);
    if (!devIp.isEmpty() && to.toString() != devIp) {
        qDebug() << "not a plain address, nothing sent:" << devIp;
        return;
    }
    QByteArray bytes;
    hexTextToBytes(cmd, bytes);
    const qint64 written = udpSocket->writeDatagram(bytes, to, quint16(devPort));
    if (written != bytes.size()) {
        receiving = false;
        held.clear();
        udpSocket->close();
        emit error();
        return;
    }
    QElapsedTimer now;
    now.start();
    emit sent(devIp, devPort, cmd, now.msecsSinceReference());
}

void UdpWorker::receive()
{
    for (int n = 0; n < DatagramsPerRead && udpSocket->hasPendingDatagrams(); ++n) {
        QByteArray datagram;
        datagram.resize(int(qMax<qint64>(udpSocket->pendingDatagramSize(), 0)));
        QHostAddress sender;
        // A read that fails filled nothing in: no datagram, no sender. What
        // is still pending raises readyRead again.
        if (udpSocket->readDatagram(datagram.data(), datagram.size(), &sender) < 0)
            break;
        // A socket bound to an IPv4 address reports IPv4 senders; the mapped
        // form is folded anyway so address comparisons stay plain.
        bool isV4 = false;
        const quint32 v4 = sender.toIPv4Address(&isV4);
        emit getMsg(datagram, isV4 ? QHostAddress(v4).toString() : sender.toString());
    }
    // The sends that waited for these datagrams. Under a flood of more than
    // one pass, they do not wait for the rest.
    while (receiving && !held.isEmpty()) {
        const HeldSend next = held.takeFirst();
        write(next.devIp, next.devPort, next.cmd);
    }
}

#include "udpworker.h"

#include "hextext.h"

#include <QDebug>
#include <QHostAddress>
#include <QUdpSocket>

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
        connect(udpSocket, &QUdpSocket::readyRead, this, &UdpWorker::receive);
        return;
    }
    qDebug() << "failed to bind" << hostIp << port;
    udpSocket->close();
    emit error();
}

void UdpWorker::send(QString devIp, int devPort, QString cmd)
{
    QByteArray bytes;
    hexTextToBytes(cmd, bytes);
    const qint64 written = udpSocket->writeDatagram(bytes, QHostAddress(devIp), quint16(devPort));
    if (written != bytes.size()) {
        udpSocket->close();
        emit error();
    }
}

void UdpWorker::receive()
{
    if (!udpSocket->hasPendingDatagrams())
        return;
    QByteArray datagram;
    datagram.resize(int(qMax<qint64>(udpSocket->pendingDatagramSize(), 0)));
    QHostAddress sender;
    udpSocket->readDatagram(datagram.data(), datagram.size(), &sender);
    // A socket bound to an IPv4 address reports IPv4 senders; the mapped
    // form is folded anyway so address comparisons stay plain.
    bool isV4 = false;
    const quint32 v4 = sender.toIPv4Address(&isV4);
    emit getMsg(datagram, isV4 ? QHostAddress(v4).toString() : sender.toString());
}

#include "setdevice.h"

#include <QHostAddress>
#include <QThread>

#include "hextext.h"

SetDevice::SetDevice(QObject *parent)
    : QObject(parent)
{
}

SetDevice::~SetDevice()
{
    sendTimer.stop();
}

void SetDevice::setHostIp(const QString &hostIp)
{
    this->hostIp = hostIp;
}

void SetDevice::init(QString data)
{
    this->data = data;
    connect(&sendTimer, SIGNAL(timeout()), this, SLOT(sendMsg()));
    sendTimer.start(tickInterval);
}

void SetDevice::sendMsg()
{
    if (finished)
        return;
    const int c = tickCnt;
    if (c > 4) {
        finish();
        emit setDeviceFinish();
        return;
    }
    if (c >= 1 && c <= 3)
        emit timeToSend(QStringLiteral("255.255.255.255"), 1500, data);
    ++tickCnt;
}

void SetDevice::recvMsg(QByteArray datagram, QString senderIp)
{
    if (finished)
        return;
    if (!hostIp.isEmpty() && QHostAddress(senderIp) == QHostAddress(hostIp))
        return;
    // The first datagram decides, whatever it is.
    const QString text = bytesToHexText(datagram);
    finish();
    if (text.size() == 80 && text == data)
        emit getDeviceAckSig();
    else
        emit setDeviceFinish();
}

void SetDevice::finish()
{
    finished = true;
    thread()->quit();
}

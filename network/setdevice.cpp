/*
 * SetDevice sends the configuration command on a 30 ms timer and waits for the device's echo.
 * recvMsg decides on the first datagram that is not from the host, and sendMsg ends the task on
 * silence.
 */
#include "setdevice.h"

#include <QHostAddress>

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
    if (end.reached())
        return;
    const int c = tickCnt;
    // Ticks count from 0 at 30 ms, so sends go out at 60, 90 and 120 ms, and c = 5 ends the task
    // at 180 ms.
    if (c > 4) {
        end.reach(this);
        emit setDeviceFinish();
        return;
    }
    if (c >= 1 && c <= 3)
        emit timeToSend(QStringLiteral("255.255.255.255"), 1500, data);
    ++tickCnt;
}

void SetDevice::recvMsg(QByteArray datagram, QString senderIp)
{
    if (end.reached())
        return;
    if (!hostIp.isEmpty() && QHostAddress(senderIp) == QHostAddress(hostIp))
        return;
    // The first datagram decides, whatever it is.
    const QString text = bytesToHexText(datagram);
    end.reach(this);
    if (text.size() == 80 && text == data)
        emit getDeviceAckSig();
    else
        emit setDeviceFinish();
}

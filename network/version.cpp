#include "version.h"

#include "commandframe.h"
#include "devicecommands.h"


Version::Version(QObject *parent)
    : QObject(parent)
{
    // The request times are part of the protocol; a coarse timer drifts by
    // up to 5% a tick.
    sendTimer.setTimerType(Qt::PreciseTimer);
    sendTimer.setInterval(tickInterval);
}

Version::~Version()
{
    sendTimer.stop();
}

bool Version::isDeviceFrame(const QByteArray &datagram)
{
    return datagram.size() >= 5 && quint8(datagram.at(0)) == 0x55
            && frameCrcHolds(datagram, 0, datagram.size());
}

void Version::init(QString devIp, int frameCnt)
{
    this->devIp = devIp;
    devAddr = QHostAddress(devIp);
    frame = commandFrame(versionCommand(), frameCnt);
    connect(&sendTimer, &QTimer::timeout, this, &Version::sendMsg);
    sendTimer.start(tickInterval);
}

void Version::recvMsg(QByteArray datagram, QString senderIp)
{
    if (end.reached())
        return;
    // The version text is the device's own answer: other senders and the
    // replies to commands running beside this request are no part of it,
    // nor the late answers of requests that have ended.
    if (QHostAddress(senderIp) != devAddr || isDeviceFrame(datagram))
        return;
    recvData << datagram;
}

void Version::sendMsg()
{
    if (end.reached())
        return;
    const int c = tickCnt++;
    if (c == 0) {
        emit timeToSend(devIp, devicePort, frame);
    } else if (c >= 2) {
        end.reach(this);
        recvText = versionText(recvData);
        if (!recvText.isEmpty())
            emit getVersionSig(recvText);
        else
            emit noVersionSig();
    }
}

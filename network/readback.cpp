#include "readback.h"

#include "commandframe.h"
#include "devicecommands.h"
#include "hextext.h"

#include <QDebug>

Readback::Readback(QObject *parent)
    : QObject(parent)
{
    // The request times are part of the protocol; a coarse timer drifts by
    // up to 5% a tick.
    sendTimer.setTimerType(Qt::PreciseTimer);
    sendTimer.setInterval(tickInterval);
}

Readback::~Readback()
{
    sendTimer.stop();
}

void Readback::init(QString devIp, int scenceFlag, int frameCnt)
{
    this->devIp = devIp;
    this->frameCnt = frameCnt;
    devAddr = QHostAddress(devIp);
    frame = commandFrame(readBackCommand(scenceFlag), frameCnt);
    connect(&sendTimer, &QTimer::timeout, this, &Readback::sendMsg);
    sendTimer.start(tickInterval);
}

void Readback::recvMsg(QByteArray datagram, QString senderIp)
{
    if (end.reached())
        return;
    // Only the device asked can answer; anyone else's frame is not its layout.
    if (QHostAddress(senderIp) != devAddr)
        return;
    // A reply must arrive whole, in one datagram.
    recvHex = bytesToHexText(datagram);
    if (recvHex.size() != ReadBackDigits4ch && recvHex.size() != ReadBackDigits9ch)
        return;
    const QString info = readBackToLayoutInfo(recvHex);
    if (info.isEmpty())
        return;
    if (!requestLeft) {
        qDebug() << "read back before its request, ignored";
        return;
    }
    end.reach(this);
    emit getReadBack(info);
}

void Readback::sendMsg()
{
    if (end.reached())
        return;
    const int c = tickCnt++;
    if (c >= 1 && c <= 3) {
        emit timeToSend(devIp, devicePort, frame);
    } else if (c >= 5) {
        qDebug() << "read back miss";
        end.reach(this);
        emit noReadBack();
    }
}

void Readback::sentMsg(QString devIp, int devPort, QString cmd)
{
    if (devPort == devicePort && cmd == frame && devIp == this->devIp)
        requestLeft = true;
}

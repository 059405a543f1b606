#include "setscence.h"

#include "commandframe.h"
#include "hextext.h"

#include <QDebug>

namespace {

const int DevicePort = 8234;
const int TickMs = 300;
// An acknowledgement is ten hex digits and may begin at any digit, so at most
// nine digits of earlier datagrams can still belong to a match.
const int KeptDigits = 9;

} // namespace

SetScence::SetScence()
{
    // A coarse timer may tick up to 5 % early, which would move the sends and
    // the miss ahead of their times.
    sendTimer.setTimerType(Qt::PreciseTimer);
    sendTimer.setInterval(TickMs);
}

SetScence::~SetScence()
{
    sendTimer.stop();
}

void SetScence::init(int row, QString devIp, QString data, int frameCnt)
{
    this->row = row;
    this->devIp = devIp;
    this->data = data;
    this->frameCnt = frameCnt;
    devAddr = QHostAddress(devIp);
    acceptText = ackFrameText(frameCnt, true);
    rejectText = ackFrameText(frameCnt, false);
    connect(&sendTimer, &QTimer::timeout, this, &SetScence::sendMsg);
    sendTimer.start(TickMs);
}

void SetScence::recvMsg(QByteArray datagram, QString senderIp)
{
    if (end.reached())
        return;
    // Only the device this slot talks to can answer for it.
    if (QHostAddress(senderIp) != devAddr)
        return;
    recvHex = recvHex.right(KeptDigits) + bytesToHexText(datagram);
    if (recvHex.contains(rejectText))
        qDebug() << "error";
    if (recvHex.contains(acceptText)) {
        end.reach(this);
        emit timeToStop(index);
    }
}

void SetScence::sendMsg()
{
    if (end.reached())
        return;
    const int c = tickCnt++;
    if (c >= 1 && c <= 3) {
        emit timeToSend(devIp, DevicePort, data);
    } else if (c == 5) {
        qDebug() << "miss row:" << row;
        end.reach(this);
        emit missDevice(index);
    }
}

void SetScence::setIndex(int i)
{
    index = i;
}

int SetScence::getRow()
{
    return row;
}

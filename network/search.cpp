#include "search.h"

#include <QHostAddress>

#include "hextext.h"

Search::Search(QObject *parent)
    : QObject(parent)
{
}

Search::~Search()
{
    sendTimer.stop();
}

void Search::setHostIp(const QString &hostIp)
{
    this->hostIp = hostIp;
}

void Search::init(QString data)
{
    this->data = data;
    connect(&sendTimer, SIGNAL(timeout()), this, SLOT(sendMsg()));
    sendTimer.start(tickInterval);
}

void Search::sendMsg()
{
    if (end.reached())
        return;
    const int c = tickCnt;
    emit progressAdd();
    if (c >= lastTick) {
        end.reach(this);
        emit searchFinish();
        return;
    }
    if (c == 0 || c == 10)
        emit timeToSend(QStringLiteral("255.255.255.255"), 1500, data);
    ++tickCnt;
}

void Search::recvMsg(QByteArray datagram, QString senderIp)
{
    if (end.reached() || datagram.size() != replySize)
        return;
    if (!hostIp.isEmpty() && QHostAddress(senderIp) == QHostAddress(hostIp))
        return;
    emit foundDevice(bytesToHexText(datagram));
}

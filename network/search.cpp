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
    // Each step is timed from the start, not from the step before: when the
    // window's thread, where the timer lives, is held up past a step, the
    // steps it missed follow at once and the rest keep their times.
    sendTimer.setTimerType(Qt::PreciseTimer);
    sendTimer.setSingleShot(true);
    clock.start();
    sendTimer.start(tickInterval);
}

void Search::sendMsg()
{
    // A hold-up longer than a search could make up for (the window's thread
    // waiting for the store file, say) pauses the search instead: it goes on
    // from where it stood, so that devices still have their time to answer.
    const qint64 late = lateMs();
    if (late > maxCatchUpMs)
        pausedMs += late;
    tick();
    while (!end.reached() && lateMs() >= 0)
        tick();
    if (end.reached())
        return;
    const int wait = int(qMax<qint64>(0, -lateMs()));
    // The timer belongs to the thread that made the task.
    QMetaObject::invokeMethod(&sendTimer, [this, wait] { sendTimer.start(wait); }, Qt::QueuedConnection);
}

qint64 Search::lateMs() const
{
    return clock.elapsed() - pausedMs - qint64(tickCnt + 1) * tickInterval;
}

void Search::tick()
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
    if (c == 0 || c == 10) {
        // A request that goes out late keeps its whole time to be answered:
        // the steps after it are timed from when it is asked for, and again
        // from when it left once the socket says so (requestSent).
        const qint64 late = lateMs();
        if (late > 0)
            pausedMs += late;
        requestTick = c;
        ++requestsAsked;
        emit timeToSend(QStringLiteral("255.255.255.255"), 1500, data);
    }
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

void Search::requestSent(QString devIp, int devPort, QString cmd, qint64 sentAtMs)
{
    Q_UNUSED(devIp)
    Q_UNUSED(devPort)
    // The socket also carries other tasks' datagrams. Both requests have the
    // same text and leave in order, so the n-th report is the n-th request's.
    if (end.reached() || cmd != data)
        return;
    if (++requestsLeft != requestsAsked)
        return; // an earlier request's: the later one has retimed the search
    // The request's answer time counts from when it left, however long the
    // send waited on the window's thread. The report comes before the next
    // tick, as the timer is started again on that thread after the send.
    const qint64 leftAt = sentAtMs - clock.msecsSinceReference();
    pausedMs = qMax(pausedMs, leftAt - qint64(requestTick + 1) * tickInterval);
}

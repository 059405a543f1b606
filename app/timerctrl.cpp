#include "timerctrl.h"

#include <QThread>

#include "documentopener.h"
#include "filehiding.h"
#include "getipsp.h"

TimerCtrl::TimerCtrl(QObject *parent)
    : QObject(parent)
    , ipSpWorker(new GetIpSp)
    , ipSpThread(new QThread)
{
}

TimerCtrl::TimerCtrl(QSharedPointer<HostEnumeration> enumeration, QObject *parent)
    : TimerCtrl(parent)
{
    ipSpWorker->setEnumeration(enumeration);
}

TimerCtrl::~TimerCtrl()
{
    ipSpTimer.stop();
    if (ipSpThread->isRunning()) {
        // A list computation under way completes first.
        ipSpThread->quit();
        ipSpThread->wait();
    }
    delete ipSpWorker;
    delete ipSpThread;
}

void TimerCtrl::updateIpSpInit()
{
    if (ipSpThread->isRunning())
        return;

    QTimer::singleShot(hideDelay, this, &TimerCtrl::setAttrib);

    // Port list first, then the address list, on every tick.
    connect(&ipSpTimer, SIGNAL(timeout()), ipSpWorker, SLOT(getSp()));
    connect(&ipSpTimer, SIGNAL(timeout()), ipSpWorker, SLOT(getIp()));
    connect(ipSpWorker, SIGNAL(ipChanged(QString)), this, SIGNAL(updateIpTriggered(QString)));
    connect(ipSpWorker, SIGNAL(spChanged(QString)), this, SIGNAL(updateSpTriggered(QString)));

    ipSpWorker->moveToThread(ipSpThread);
    ipSpThread->start(QThread::InheritPriority);
    ipSpTimer.start(refreshInterval);

    // The first address list on this thread, so it reaches the interface
    // before this call returns. The port list probes every port, which is
    // slow: its first one is made on the worker's thread and arrives queued,
    // still ahead of the first tick.
    ipSpWorker->getIp();
    QMetaObject::invokeMethod(ipSpWorker, "getSp", Qt::QueuedConnection);
}

bool TimerCtrl::openReadMe()
{
    return openDocument(QStringLiteral("readme.pdf"));
}

void TimerCtrl::setAttrib()
{
    hideFile(QStringLiteral("device_db"));
}

#include "udpcontrol.h"

#include "commandframe.h"
#include "devicecommands.h"
#include "hextext.h"
#include "netconfig.h"
#include "pingip.h"
#include "readback.h"
#include "search.h"
#include "setdevice.h"
#include "setscence.h"
#include "udpworker.h"
#include "version.h"
#include "windowconversion.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QThread>

namespace {

// A per-device command needs a dotted IPv4 address to go to, written
// plainly: the socket reads a field with a leading zero as octal (.041 as
// .33), where the configuration and the interface read it as decimal.
bool isDeviceAddress(const QString &devIp)
{
    QHostAddress address;
    return devIp.split(QLatin1Char('.')).size() == 4 && address.setAddress(devIp)
            && address.protocol() == QAbstractSocket::IPv4Protocol && address.toString() == devIp;
}

// A completion slot called for anything but its running task's own result.
void ignoreOutOfTurn(const char *slotName)
{
    qDebug().noquote() << QLatin1String(slotName) + QStringLiteral(" out of turn, ignored");
}

// A command thread runs only its task's event loop and timers; 256 KiB of
// stack instead of the system's default makes starting one cheaper.
const uint commandStackSize = 256 * 1024;

} // namespace

template <class Task>
void UdpControl::renewPair(QThread *&thread, Task *&task)
{
    delete thread;
    delete task;
    thread = new QThread;
    task = new Task;
}

template <class Task>
void UdpControl::startPair(QThread *thread, Task *task)
{
    task->moveToThread(thread);
    thread->start(QThread::InheritPriority);
}

template <class Task>
void UdpControl::finishPair(QThread *&thread, Task *&task)
{
    // The task has told its thread to quit; it leaves its loop as soon as the
    // handler that did so has returned.
    thread->wait();
    renewPair(thread, task);
}

template <class Task>
bool UdpControl::isOwnResult(const Task *task) const
{
    // The task sends its final result only once it has ended; a pointer alone
    // could also match a new task made where a deleted one was.
    return sender() == task && task->hasFinished();
}

template <class Task>
bool UdpControl::completeSingle(bool &running, QThread *&thread, Task *&task, const char *slotName)
{
    if (!running || !isOwnResult(task)) {
        ignoreOutOfTurn(slotName);
        return false;
    }
    finishPair(thread, task);
    running = false;
    return true;
}

bool UdpControl::requestMayStart(const QString &devIp, bool running, void (UdpControl::*cancel)(),
                                 void (UdpControl::*fail)())
{
    if (devIp.isEmpty())
        return false;
    // A second request ends the running one with a failure and is dropped.
    if (running) {
        (this->*cancel)();
        return false;
    }
    // An address the socket cannot send to would close it; the request
    // fails without going out.
    if (!isDeviceAddress(devIp)) {
        QMetaObject::invokeMethod(this, [this, fail]() { (this->*fail)(); }, Qt::QueuedConnection);
        return false;
    }
    return true;
}

template <class Task, class FailSignal, class ResultSignal>
void UdpControl::connectRequest(Task *task, quint32 &run, FailSignal failSignal, ResultSignal resultSignal,
                                void (UdpControl::*onFail)(), void (UdpControl::*onResult)(QString))
{
    // The run number tells this task's result from one that a cancelled
    // task had already queued.
    const quint32 current = ++run;
    connect(task, failSignal, this, [this, &run, current, onFail]() {
        if (current == run)
            (this->*onFail)();
    });
    connect(task, resultSignal, this, [this, &run, current, onResult](QString text) {
        if (current == run)
            (this->*onResult)(text);
    });
    connect(task, &Task::timeToSend, cmdWorker, &UdpWorker::send);
}

template <class Task>
void UdpControl::endRequest(QThread *&thread, Task *&task, bool &running, quint32 &run)
{
    // Quitting is harmless when the task has quit its thread already.
    thread->quit();
    finishPair(thread, task);
    running = false;
    ++run;
}

UdpControl::UdpControl(QObject *parent)
    : QObject(parent),
      curHostIp(QStringLiteral("")),
      foundIp(QStringLiteral("")),
      remotePort(8234),
      cmdPort(8234),
      cfgPort(1500),
      seqNum(0),
      searchCmd(QStringLiteral("30313233343536373839").repeated(4)),
      searchThread(new QThread),
      searchTask(new Search),
      setDeviceThread(new QThread),
      setDeviceTask(new SetDevice),
      pingThread(new QThread),
      pingTask(new PingIp),
      readbackThread(new QThread),
      readbackTask(new Readback),
      versionThread(new QThread),
      versionTask(new Version),
      cmdWorker(new UdpWorker),
      cfgWorker(new UdpWorker),
      slotBusy(SlotCount, false),
      slotEnding(SlotCount, false),
      slotWorker(SlotCount, nullptr),
      slotAddress(SlotCount)
{
    scenceList.reserve(SlotCount);
    threadList.reserve(SlotCount);
    for (int i = 0; i < SlotCount; ++i) {
        threadList.append(new QThread);
        threadList.last()->setStackSize(commandStackSize);
        scenceList.append(new SetScence);
    }
}

UdpControl::~UdpControl()
{
    // Running tasks are told to stop and waited for, so that no thread is
    // destroyed while it runs when the window closes mid-command.
    QList<QThread *> threads = threadList.toList();
    threads << searchThread << setDeviceThread << pingThread << readbackThread << versionThread;
    for (QThread *thread : threads)
        thread->quit();
    for (QThread *thread : threads)
        thread->wait();
    for (int i = 0; i < SlotCount; ++i) {
        delete threadList[i];
        delete scenceList[i];
    }
    delete searchThread;
    delete searchTask;
    delete setDeviceThread;
    delete setDeviceTask;
    delete pingThread;
    delete pingTask;
    delete readbackThread;
    delete readbackTask;
    delete versionThread;
    delete versionTask;
    delete cmdWorker;
    delete cfgWorker;
}

bool UdpControl::setDevice(QString devMac, QString devIp)
{
    qDebug().noquote() << QStringLiteral("set device:") + devMac + QLatin1Char(',') + devIp;
    if (setDeviceRunning)
        return false;
    setDeviceRunning = true;
    // Without a host address the datagram would be malformed and no echo
    // could match it: nothing is sent, the caller still hears the end.
    if (curHostIp.isEmpty()) {
        QMetaObject::invokeMethod(this, [this]() {
            setDeviceRunning = false;
            emit setDeviceFinishSig();
        }, Qt::QueuedConnection);
        return true;
    }
    // Carries the access code: neither it nor the datagram is logged.
    const QString command = netConfigCommandText(devMac, netConfigAccessCode(), curHostIp,
                                                 remotePort, devIp, cmdPort);
    renewPair(setDeviceThread, setDeviceTask);
    SetDevice *task = setDeviceTask;
    connect(task, &SetDevice::setDeviceFinish, this, &UdpControl::setDeviceFinish);
    connect(task, &SetDevice::getDeviceAckSig, this, &UdpControl::getDeviceAckSlot);
    connect(task, &SetDevice::timeToSend, cfgWorker, &UdpWorker::send);
    connect(cfgWorker, &UdpWorker::getMsg, task, &SetDevice::recvMsg);
    connect(cfgWorker, &UdpWorker::error, this, &UdpControl::error, Qt::UniqueConnection);
    task->setHostIp(curHostIp);
    task->init(command);
    startPair(setDeviceThread, task);
    return true;
}

void UdpControl::setDeviceFinish()
{
    if (completeSingle(setDeviceRunning, setDeviceThread, setDeviceTask, "setDeviceFinish"))
        emit setDeviceFinishSig();
}

void UdpControl::getDeviceAckSlot()
{
    if (completeSingle(setDeviceRunning, setDeviceThread, setDeviceTask, "getDeviceAckSlot"))
        emit getDeviceAckSig();
}

void UdpControl::searchDevice()
{
    if (searchRunning)
        return;
    searchRunning = true;
    renewPair(searchThread, searchTask);
    Search *task = searchTask;
    connect(task, &Search::progressAdd, this, &UdpControl::searchProgressAdd);
    connect(task, &Search::searchFinish, this, &UdpControl::searchFinish);
    connect(task, &Search::foundDevice, this, &UdpControl::foundDevice);
    connect(task, &Search::timeToSend, cfgWorker, &UdpWorker::send);
    connect(cfgWorker, &UdpWorker::sent, task, &Search::requestSent);
    connect(cfgWorker, &UdpWorker::getMsg, task, &Search::recvMsg);
    task->setHostIp(curHostIp);
    task->init(searchCmd);
    startPair(searchThread, task);
}

void UdpControl::foundDevice(QString msg)
{
    if (!searchRunning)
        return;
    foundMac = msg.mid(0, 12);
    foundIp = hexToIp(msg.mid(26, 8));
    emit haveDevice(foundIp + QLatin1Char(',') + foundMac + QLatin1Char(',') + QString::number(cmdPort));
}

void UdpControl::searchFinish()
{
    if (completeSingle(searchRunning, searchThread, searchTask, "searchFinish"))
        emit searchFinishSig();
}

void UdpControl::readVersion(QString devIp)
{
    if (!requestMayStart(devIp, versionRunning, &UdpControl::noVersion, &UdpControl::versionFail))
        return;
    nextSeqNum(seqNum);
    renewPair(versionThread, versionTask);
    connectRequest(versionTask, versionRun, &Version::noVersionSig, &Version::getVersionSig,
                   &UdpControl::noVersion, &UdpControl::getVersion);
    connect(cmdWorker, &UdpWorker::getMsg, versionTask, &Version::recvMsg);
    versionTask->init(devIp, seqNum);
    startPair(versionThread, versionTask);
    versionRunning = true;
}

void UdpControl::getVersion(QString msg)
{
    if (!versionRunning)
        return;
    endRequest(versionThread, versionTask, versionRunning, versionRun);
    emit versionSuccess(msg);
}

void UdpControl::noVersion()
{
    if (!versionRunning)
        return;
    endRequest(versionThread, versionTask, versionRunning, versionRun);
    emit versionFail();
}

void UdpControl::sendCmd(int row, QString devIp, QString msg)
{
    // Without a usable address nothing is framed or sent; the row still gets
    // its answer so the interface's reply count completes.
    if (!isDeviceAddress(devIp)) {
        reportMiss(row);
        return;
    }
    // The number is used up even when no slot is free.
    const QString data = frameCommand(seqNum, msg);

    const int i = slotBusy.indexOf(false);
    if (i < 0) {
        qDebug() << "no free slot, miss row:" << row;
        reportMiss(row);
        return;
    }
    slotBusy[i] = true;
    // A free slot holds a fresh, never started pair.
    SetScence *task = scenceList[i];
    task->setIndex(i);
    connect(task, &SetScence::timeToStop, this, &UdpControl::stopReceive);
    connect(task, &SetScence::missDevice, this, &UdpControl::recvTimeOut);
    connect(task, &SetScence::timeToSend, cmdWorker, &UdpWorker::send);
    connect(cmdWorker, &UdpWorker::getMsg, this, &UdpControl::routeCommandReply, Qt::UniqueConnection);
    connect(cmdWorker, &UdpWorker::error, this, &UdpControl::error, Qt::UniqueConnection);
    slotWorker[i] = cmdWorker;
    slotAddress[i] = QHostAddress(devIp);
    task->init(row, devIp, data, seqNum);
    startPair(threadList[i], task);
}

void UdpControl::recvTimeOut(int i)
{
    finishSlot(i, false);
}

void UdpControl::stopReceive(int i)
{
    finishSlot(i, true);
}

void UdpControl::finishSlot(int i, bool accepted)
{
    if (i < 0 || i >= SlotCount || !slotBusy[i] || slotEnding[i] || !isOwnResult(scenceList[i])) {
        ignoreOutOfTurn(accepted ? "stopReceive" : "recvTimeOut");
        return;
    }
    slotEnding[i] = true;
    const int row = scenceList[i]->getRow();
    // The task has told its thread to quit.
    threadList[i]->wait();
    slotWorker[i] = nullptr;
    if (accepted)
        emit getAck(row);
    else
        emit missDevice(row);
    // The next command's pair is made once the result is handled, and the
    // slot is free again only then.
    renewPair(threadList[i], scenceList[i]);
    threadList[i]->setStackSize(commandStackSize);
    slotEnding[i] = false;
    slotBusy[i] = false;
}

void UdpControl::routeCommandReply(QByteArray datagram, QString senderIp)
{
    const UdpWorker *worker = static_cast<UdpWorker *>(sender());
    const QHostAddress from(senderIp);
    for (int i = 0; i < SlotCount; ++i) {
        if (!slotBusy[i] || slotWorker[i] != worker || slotAddress[i] != from)
            continue;
        SetScence *task = scenceList[i];
        QMetaObject::invokeMethod(task, [task, datagram, senderIp]() { task->recvMsg(datagram, senderIp); },
                                  Qt::QueuedConnection);
    }
}

void UdpControl::detachSlots(UdpWorker *worker)
{
    // Slots started on a worker that goes hear nothing more and end by their
    // time-out.
    for (UdpWorker *&w : slotWorker) {
        if (w == worker)
            w = nullptr;
    }
}

void UdpControl::reportMiss(int row)
{
    // Queued, as every other result reaches the interface.
    QMetaObject::invokeMethod(this, [this, row]() { emit missDevice(row); }, Qt::QueuedConnection);
}

void UdpControl::readBack(QString devIp, int scenceFlag)
{
    if (!requestMayStart(devIp, readbackRunning, &UdpControl::noReadBack, &UdpControl::readBackFail))
        return;
    nextSeqNum(seqNum);
    renewPair(readbackThread, readbackTask);
    connectRequest(readbackTask, readbackRun, &Readback::noReadBack, &Readback::getReadBack,
                   &UdpControl::noReadBack, &UdpControl::getReadBackInfo);
    // Queued behind every datagram the socket handed on before the send.
    connect(cmdWorker, &UdpWorker::sent, readbackTask, &Readback::sentMsg);
    // Made once per worker and kept, so that replies between read-backs
    // are counted too.
    connect(cmdWorker, &UdpWorker::sent, this, &UdpControl::readBackSent, Qt::UniqueConnection);
    connect(cmdWorker, &UdpWorker::getMsg, this, &UdpControl::routeReadBackReply, Qt::UniqueConnection);
    readbackTask->init(devIp, scenceFlag, seqNum);
    readBackDevice = devIp;
    readBackAsked = false;
    readBackFrames.append({devIp + QLatin1Char('/') + readbackTask->request(), readbackRun});
    while (readBackFrames.size() > 4)
        readBackFrames.removeFirst();
    startPair(readbackThread, readbackTask);
    readbackRunning = true;
}

void UdpControl::readBackSent(QString devIp, int devPort, QString cmd, qint64 sentAtMs)
{
    if (devPort != Readback::devicePort)
        return;
    const QString key = devIp + QLatin1Char('/') + cmd;
    for (const QPair<QString, quint32> &f : qAsConst(readBackFrames)) {
        if (f.first != key)
            continue;
        readBackLedger.requestSent(devIp, f.second, sentAtMs);
        if (readbackRunning && f.second == readbackRun)
            readBackAsked = true;
        return;
    }
}

void UdpControl::routeReadBackReply(QByteArray datagram, QString senderIp)
{
    // Only a whole, valid read-back reply answers a read-back request.
    if (datagram.size() != ReadBackDigits4ch / 2 && datagram.size() != ReadBackDigits9ch / 2)
        return;
    if (readBackToLayoutInfo(bytesToHexText(datagram)).isEmpty())
        return;
    QElapsedTimer now;
    now.start();
    const bool asked = readbackRunning && senderIp == readBackDevice;
    const ReadBackLedger::Reply reply = readBackLedger.replyArrived(
        senderIp, asked ? readbackRun : ReadBackLedger::NoRequest, now.msecsSinceReference());
    if (!asked)
        return;
    if (reply != ReadBackLedger::Reply::Own) {
        qDebug() << (readBackAsked ? "read back of an earlier request, ignored"
                                   : "read back before its request, ignored");
        return;
    }
    Readback *task = readbackTask;
    QMetaObject::invokeMethod(task, [task, datagram, senderIp]() { task->recvMsg(datagram, senderIp); },
                              Qt::QueuedConnection);
}

void UdpControl::noReadBack()
{
    if (!readbackRunning)
        return;
    endRequest(readbackThread, readbackTask, readbackRunning, readbackRun);
    emit readBackFail();
}

void UdpControl::getReadBackInfo(QString info)
{
    if (!readbackRunning)
        return;
    endRequest(readbackThread, readbackTask, readbackRunning, readbackRun);
    emit readBackSuccess(info);
}

void UdpControl::setResolution(int row, QString devIp, int reso)
{
    sendCmd(row, devIp, resolutionCommand(reso));
}

void UdpControl::setBorder(int row, QString devIp, int borderEn)
{
    sendCmd(row, devIp, borderCommand(borderEn));
}

void UdpControl::playScence(int row, QString devIp)
{
    sendCmd(row, devIp, playScenceCommand());
}

void UdpControl::stopScence(int row, QString devIp)
{
    sendCmd(row, devIp, stopScenceCommand());
}

void UdpControl::playTime(int row, QString devIp, QString time)
{
    sendCmd(row, devIp, playTimeCommand(time));
}

void UdpControl::anyFourSplit(int row, QString devIp, int scenceFlag, double disp_w,
                              double disp_h, QString coord, int border)
{
    saveE2prom(row, devIp, coordsToHex4ch(disp_w, disp_h, coord, border), scenceFlag);
}

void UdpControl::anyFourSplit9ch(int row, QString devIp, int scenceFlag, double disp_w,
                                 double disp_h, QString coord, int border)
{
    saveE2prom9ch(row, devIp, coordsToHex9ch(disp_w, disp_h, coord, border), scenceFlag);
}

void UdpControl::saveE2prom9ch(int row, QString devIp, QString chx_xy, int scenceFlag)
{
    const QString cmd = storeScenceCommand9ch(chx_xy, scenceFlag);
    // A scene without its windows would be stored empty on the device.
    if (!storeScenceHasWindows(cmd)) {
        reportMiss(row);
        return;
    }
    sendCmd(row, devIp, cmd);
}

void UdpControl::saveE2prom(int row, QString devIp, QString chx_xy, int scenceFlag)
{
    const QString cmd = storeScenceCommand4ch(chx_xy, scenceFlag);
    if (!storeScenceHasWindows(cmd)) {
        reportMiss(row);
        return;
    }
    sendCmd(row, devIp, cmd);
}

void UdpControl::initPort(QString hostIp)
{
    if (hostIp == curHostIp || hostIp.isEmpty())
        return;
    detachSlots(cmdWorker);
    delete cmdWorker;
    cmdWorker = new UdpWorker;
    connect(cmdWorker, &UdpWorker::error, this, &UdpControl::killUdpWorker);
    cmdWorker->init(hostIp, cmdPort);

    delete cfgWorker;
    cfgWorker = new UdpWorker;
    connect(cfgWorker, &UdpWorker::error, this, &UdpControl::killUdpWorker);
    cfgWorker->init(hostIp, cfgPort);

    curHostIp = hostIp;
}

void UdpControl::killUdpWorker()
{
    withdrawWorker(cmdWorker);
    withdrawWorker(cfgWorker);
    cmdWorker = new UdpWorker;
    cfgWorker = new UdpWorker;
    emit error();
}

void UdpControl::withdrawWorker(UdpWorker *worker)
{
    // Cut every connection, both ways, so the rest of a failing worker's
    // emission reaches nobody and no task sends through it any more. It may
    // be inside its own signal, so it is deleted afterwards.
    worker->disconnect();
    detachSlots(worker);
    for (QObject *task : taskObjects())
        QObject::disconnect(task, nullptr, worker, nullptr);
    // Sends queued to it before the cut would still go out: its socket binds
    // itself anew when it is written to after a failure.
    QCoreApplication::removePostedEvents(worker, QEvent::MetaCall);
    worker->deleteLater();
}

QList<QObject *> UdpControl::taskObjects() const
{
    QList<QObject *> tasks;
    tasks.reserve(SlotCount + 5);
    for (SetScence *task : scenceList)
        tasks << task;
    tasks << searchTask << setDeviceTask << pingTask << readbackTask << versionTask;
    return tasks;
}

void UdpControl::pingIp(QString hostIp, QString devIp)
{
    if (pingRunning)
        return;
    pingRunning = true;
    renewPair(pingThread, pingTask);
    PingIp *task = pingTask;
    connect(task, &PingIp::hadUsed, this, &UdpControl::hadUsedIp);
    connect(task, &PingIp::notUse, this, &UdpControl::notUseIp);
    task->init(hostIp, devIp);
    startPair(pingThread, task);
}

void UdpControl::hadUsedIp()
{
    if (completeSingle(pingRunning, pingThread, pingTask, "hadUsedIp"))
        emit hadUsedIpSig();
}

void UdpControl::notUseIp()
{
    if (completeSingle(pingRunning, pingThread, pingTask, "notUseIp"))
        emit notUseIpSig();
}

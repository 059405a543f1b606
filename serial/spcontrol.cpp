#include "spcontrol.h"

#include "commandframe.h"
#include "devicecommands.h"
#include "hextext.h"
#include "portname.h"
#include "spworker.h"
#include "windowconversion.h"

#include <QDebug>
#include <QThread>

namespace {
constexpr int ReplyWaitMs = 400;
// How long after it went out (or after the device last answered) a
// read-back request may still be answered: one step of a batch Read,
// well over the latest answers seen (1150 ms).
constexpr qint64 ReadBackLatenessMs = 1500;
}

SpControl::SpControl(QObject *parent)
    : QObject(parent)
    , ledger(ReadBackLatenessMs)
{
    clock.start();
    // A coarse timer may end the wait up to 5% early.
    ackTimer.setTimerType(Qt::PreciseTimer);
    makeIdlePair();
}

SpControl::~SpControl()
{
    disconnectAll();
    ackTimer.stop();
    givePairUp();
}

void SpControl::makeIdlePair()
{
    spThread = new QThread;
    spWorker = new SpWorker;
}

// Closes the current worker's port on the thread that owns it, ends that
// thread and deletes both. The worker is handed back to this thread before its
// own thread stops, so it is deleted where it lives.
void SpControl::givePairUp()
{
    if (spThread->isRunning()) {
        SpWorker *worker = spWorker;
        QThread *home = thread();
        QMetaObject::invokeMethod(worker, [worker, home] {
            worker->close();
            worker->moveToThread(home);
        }, Qt::BlockingQueuedConnection);
        spThread->quit();
        spThread->wait();
    } else {
        spWorker->close();
    }
    delete spWorker;
    delete spThread;
    spWorker = nullptr;
    spThread = nullptr;
}

bool SpControl::openSerialPort(QString com)
{
    const quint32 opened = ++link;
    cutOffWaitingRequest();
    givePairUp();

    spThread = new QThread;
    spWorker = new SpWorker;
    connect(this, SIGNAL(controlReadySend(QString)), spWorker, SLOT(send(QString)));

    if (spWorker->open(com)) {
        connect(spWorker, &SpWorker::portGone, this, [this, opened] { portLost(opened); });
        // Every delivery is seen, also while no read-back waits, so that a
        // late answer is counted whenever it comes.
        connect(spWorker, &SpWorker::sent, this, [this, opened] {
            if (opened == link)
                workerSent();
        });
        connect(spWorker, &SpWorker::readyReadData, this, [this, opened](const QByteArray &bytes) {
            if (opened == link)
                deviceBytes(bytes);
        });
        deviceKey = acceptedPortName(com);
        sends = 0;
        sendsDone = 0;
        readBackSend = 0;
        bufferVerdicts.clear();
        spWorker->moveToThread(spThread);
        spThread->start(QThread::InheritPriority);
        return true;
    }

    spWorker->close();
    delete spWorker;
    delete spThread;
    makeIdlePair();
    emit openSpFailed();
    return false;
}

void SpControl::closeSerialPort()
{
    ++link;
    cutOffWaitingRequest();
    if (spThread->isRunning())
        QMetaObject::invokeMethod(spWorker, "close", Qt::BlockingQueuedConnection);
    else
        spWorker->close();
}

// The worker has closed a port whose device went away. The pair stays, as
// after closeSerialPort, until the next open; the interface is told as of a
// port that cannot be opened. A loss queued before the operator closed or
// opened the port again is old news.
void SpControl::portLost(quint32 lost)
{
    if (lost != link)
        return;
    ++link;
    emit openSpFailed();
}

void SpControl::sendCmd(QString cmd)
{
    const QString frame = frameing(cmd);
    ackTimer.start(ReplyWaitMs);
    ++sends;
    emit controlReadySend(frame);
}

QString SpControl::frameing(QString cmd)
{
    return frameCommand(seqNum, cmd);
}

void SpControl::disconnectAll()
{
    disconnect(&ackTimer, SIGNAL(timeout()), this, SLOT(noVersion()));
    disconnect(&ackTimer, SIGNAL(timeout()), this, SLOT(noReadBack()));
    disconnect(&ackTimer, SIGNAL(timeout()), this, SLOT(recvTimeOut()));
    disconnectReplies();
    pending = Request::None;
}

void SpControl::disconnectReplies()
{
    disconnect(spWorker, SIGNAL(readyReadData(QByteArray)), this, SLOT(recvAck(QByteArray)));
    disconnect(spWorker, SIGNAL(readyReadData(QByteArray)), this, SLOT(saveVersion(QByteArray)));
    disconnect(spWorker, SIGNAL(readyReadData(QByteArray)), this, SLOT(saveReadBackInfo(QByteArray)));
    readBackJudged = false;
}

// The device of a request that waits while the port is opened or closed can
// no longer answer it: no reply counts for it from now on, and its time-out
// reports the outcome, once. A version text that has arrived before stays:
// the request ends with it as it would have without the close.
void SpControl::cutOffWaitingRequest()
{
    if (pending == Request::None)
        return;
    disconnectReplies();
    raiseReplyBarrier();
}

void SpControl::raiseReplyBarrier()
{
    const quint32 barrier = ++barrierRaised;
    QMetaObject::invokeMethod(this, [this, barrier] { barrierPassed = barrier; }, Qt::QueuedConnection);
}

bool SpControl::replyCounts(Request kind) const
{
    return pending == kind && barrierPassed == barrierRaised;
}

void SpControl::startRequest(Request kind, const QString &cmd)
{
    disconnectAll();
    switch (kind) {
    case Request::Command:
        connect(&ackTimer, SIGNAL(timeout()), this, SLOT(recvTimeOut()));
        connect(spWorker, SIGNAL(readyReadData(QByteArray)), this, SLOT(recvAck(QByteArray)));
        break;
    case Request::ReadBack:
        // Its replies come through deviceBytes, which sees every delivery.
        readBackBuf.clear();
        connect(&ackTimer, SIGNAL(timeout()), this, SLOT(noReadBack()));
        break;
    case Request::Version:
        versionBuf.clear();
        connect(&ackTimer, SIGNAL(timeout()), this, SLOT(noVersion()));
        connect(spWorker, SIGNAL(readyReadData(QByteArray)), this, SLOT(saveVersion(QByteArray)));
        break;
    case Request::None:
        return;
    }
    pending = kind;
    raiseReplyBarrier();
    sendCmd(cmd);
    if (kind == Request::ReadBack) {
        readBackNo = readBackNo == 0xffffffffu ? 1 : readBackNo + 1;
        readBackJudged = true;
        readBackSend = sends;
        const qint64 now = clock.elapsed();
        // While an earlier request may still be answered, the replies that
        // follow are that answer and this one's in an order the device
        // chooses: this request can take none of them.
        readBackClear = !ledger.earlierAwaited(deviceKey, readBackNo, now);
        if (!readBackClear)
            qDebug() << "read back asked while an earlier one may still be answered";
        ledger.requestSent(deviceKey, readBackNo, now);
    }
}

// A delivery of the current worker: all it has received since its last send.
void SpControl::deviceBytes(const QByteArray &bytes)
{
    const bool readBackLeft = sendsDone >= readBackSend;
    if (readBackLeft && readBackJudged && replyCounts(Request::ReadBack))
        saveReadBackInfo(bytes);
    else
        countReadBacks(bytes, ReadBackLedger::NoRequest, !readBackLeft);
}

void SpControl::workerSent()
{
    ++sendsDone;
    bufferVerdicts.clear();
}

// What the ledger made of each read-back reply in a delivery, in order;
// those new since the last delivery are counted now, for request (or for
// none). A reply that came before the last read-back request went out
// cannot answer it: when no earlier request awaits an answer, it is not
// counted at all.
QVector<ReadBackLedger::Reply> SpControl::countReadBacks(const QByteArray &bytes, quint32 request,
                                                         bool beforeReadBackLeft)
{
    const int replies = readBackRepliesIn(bytes);
    const qint64 now = clock.elapsed();
    for (int i = bufferVerdicts.size(); i < replies; ++i) {
        ReadBackLedger::Reply verdict = ReadBackLedger::Reply::Unasked;
        if (!beforeReadBackLeft || ledger.earlierAwaited(deviceKey, readBackNo, now))
            verdict = ledger.replyArrived(deviceKey, request, now);
        if (verdict == ReadBackLedger::Reply::Earlier)
            qDebug() << "read back of an earlier request, ignored";
        bufferVerdicts.append(verdict);
    }
    return bufferVerdicts.mid(0, replies);
}

void SpControl::recvAck(QByteArray ack)
{
    if (!replyCounts(Request::Command))
        return;
    ackTimer.stop();
    disconnectAll();
    const QString hex = bytesToHexText(ack);
    // Rejection is tested first: a delivery holding both counts as rejected.
    if (isRejectingAck(hex, seqNum)) {
        emit missDevice();
    } else if (isAcceptingAck(hex, seqNum)) {
        qDebug() << "ack right";
        emit getAck();
    } else {
        emit missDevice();
    }
}

void SpControl::recvTimeOut()
{
    if (pending != Request::Command)
        return;
    disconnectAll();
    ackTimer.stop();
    qDebug() << "sp miss device";
    emit missDevice();
}

void SpControl::noReadBack()
{
    if (pending != Request::ReadBack)
        return;
    ackTimer.stop();
    disconnectAll();
    readBackBuf.clear();
    qDebug() << "no read back";
    emit readBackFail();
}

void SpControl::readBack(int mode)
{
    startRequest(Request::ReadBack, readBackCommand(mode));
}

void SpControl::saveReadBackInfo(QByteArray readBackInfo)
{
    const bool judged = readBackJudged && replyCounts(Request::ReadBack);
    const QVector<ReadBackLedger::Reply> replies =
            countReadBacks(readBackInfo, judged ? readBackNo : ReadBackLedger::NoRequest, false);
    if (!judged)
        return;
    // Each delivery carries everything received since the request was sent.
    readBackBuf = bytesToHexText(readBackInfo);
    int windows = 0;
    if (readBackBuf.size() == ReadBackDigits4ch) {
        qDebug() << "get read back 4ch";
        windows = 4;
    } else if (readBackBuf.size() == ReadBackDigits9ch) {
        qDebug() << "get read back 9ch";
        windows = 9;
    } else {
        return;
    }
    if (readBackWindowCount(readBackBuf) != windows)
        return; // bad CRC or header: wait on, the time-out decides
    // Only the one reply counted as this request's answer.
    if (!readBackClear || replies.size() != 1 || replies.first() != ReadBackLedger::Reply::Own) {
        qDebug() << "read back not told from an earlier request's, ignored";
        return; // wait on, the time-out decides
    }
    const QString info = readBackToLayoutInfo(readBackBuf);
    if (windows == 9)
        qDebug().noquote() << "get read back xy:" << info;
    ackTimer.stop();
    readBackBuf.clear();
    qDebug() << (windows == 4 ? "readBackSuccess 4ch" : "readBackSuccess 9ch");
    disconnectAll();
    emit readBackSuccess(info);
}

void SpControl::noVersion()
{
    if (pending != Request::Version)
        return;
    ackTimer.stop();
    disconnectAll();
    if (!versionBuf.isEmpty()) {
        const QString text = versionBuf;
        versionBuf.clear();
        emit versionSuccess(text);
    } else {
        qDebug() << "no version";
        emit versionFail();
    }
}

void SpControl::sendVersion()
{
    startRequest(Request::Version, versionCommand());
}

void SpControl::saveVersion(QByteArray ver)
{
    if (!replyCounts(Request::Version))
        return;
    // The request always lasts the full wait; the text is whatever has
    // arrived. The delivery holds every byte since the request went out, so
    // a late acknowledgement or read-back reply of an earlier request, cut
    // off by its wait, may stand anywhere in it: such frames are no text.
    versionBuf = versionText(ver);
}

void SpControl::setBorder(int borderEn)
{
    startRequest(Request::Command, borderCommand(borderEn));
}

void SpControl::setResolution(int reso)
{
    startRequest(Request::Command, resolutionCommand(reso));
}

void SpControl::playScence()
{
    startRequest(Request::Command, playScenceCommand());
}

void SpControl::stopScence()
{
    startRequest(Request::Command, stopScenceCommand());
}

void SpControl::playTime(QString time)
{
    startRequest(Request::Command, playTimeCommand(time));
}

void SpControl::anyFourSplit(int scenceFlag, double disp_w, double disp_h, QString coord, int border)
{
    saveE2prom(coordsToHex4ch(disp_w, disp_h, coord, border), scenceFlag);
}

void SpControl::anyFourSplit9ch(int scenceFlag, double disp_w, double disp_h, QString coord, int border)
{
    saveE2prom9ch(coordsToHex9ch(disp_w, disp_h, coord, border), scenceFlag);
}

void SpControl::saveE2prom(QString chx_xy, int scenceFlag)
{
    sendStoreScence(storeScenceCommand4ch(chx_xy, scenceFlag));
}

void SpControl::saveE2prom9ch(QString chx_xy, int scenceFlag)
{
    sendStoreScence(storeScenceCommand9ch(chx_xy, scenceFlag));
}

// A scene without its windows would overwrite the device's stored scene with
// nothing useful, so a refused window list ("list error:" already logged) is
// not sent. The caller still gets its one outcome, once its call has
// returned, as every other outcome reaches it.
void SpControl::sendStoreScence(const QString &cmd)
{
    if (!storeScenceHasWindows(cmd)) {
        disconnectAll();
        ackTimer.stop();
        QMetaObject::invokeMethod(this, [this] { emit missDevice(); }, Qt::QueuedConnection);
        return;
    }
    startRequest(Request::Command, cmd);
}

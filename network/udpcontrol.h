#ifndef UDPCONTROL_H
#define UDPCONTROL_H

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVector>

#include "readbackledger.h"

class QThread;
class PingIp;
class Readback;
class Search;
class SetDevice;
class SetScence;
class UdpWorker;
class Version;

// The interface's controller of the network link. Owns the two UDP workers
// and runs every network operation as a task object on a thread of its own.
class UdpControl : public QObject
{
    Q_OBJECT
public:
    explicit UdpControl(QObject *parent = nullptr);
    ~UdpControl() override;

    static const int SlotCount = 200;

signals:
    void getMsg(QString msg);
    void sendMsg(QString devIp, int devPort, QString msg);
    void haveDevice(QString devInfo);
    void missDevice(int row);
    void getAck(int row);
    void searchProgressAdd();
    void searchFinishSig();
    void getDeviceAckSig();
    void setDeviceFinishSig();
    void versionSuccess(QString versionInfo);
    void versionFail();
    void readBackSuccess(QString readBackInfo);
    void readBackFail();
    void notUseIpSig();
    void hadUsedIpSig();
    void error();

public slots:
    // True when this call started the configuration whose result follows;
    // false when one was running already and the call was dropped.
    bool setDevice(QString devMac, QString devIp);
    void setDeviceFinish();
    void getDeviceAckSlot();
    void searchDevice();
    void foundDevice(QString msg);
    void searchFinish();
    void readVersion(QString devIp);
    void getVersion(QString msg);
    void noVersion();
    void sendCmd(int row, QString devIp, QString msg);
    void recvTimeOut(int);
    void stopReceive(int);
    void readBack(QString devIp, int scenceFlag);
    void noReadBack();
    void getReadBackInfo(QString);
    void setResolution(int row, QString devIp, int reso);
    void setBorder(int row, QString devIp, int borderEn);
    void playScence(int row, QString devIp);
    void stopScence(int row, QString devIp);
    void playTime(int row, QString devIp, QString time);
    void anyFourSplit(int row, QString devIp, int scenceFlag, double disp_w, double disp_h,
                      QString coord, int border);
    void anyFourSplit9ch(int row, QString devIp, int scenceFlag, double disp_w, double disp_h,
                         QString coord, int border);
    void saveE2prom9ch(int row, QString devIp, QString chx_xy, int scenceFlag);
    void saveE2prom(int row, QString devIp, QString chx_xy, int scenceFlag);
    void initPort(QString hostIp);
    void killUdpWorker();
    void pingIp(QString hostIp, QString devIp);
    void hadUsedIp();
    void notUseIp();

private:
    // Task lifecycle shared by every operation: an idle pair is replaced by a
    // fresh thread and task at the start, the task is moved and its thread
    // started once it is connected and initialised, and after its result the
    // finished pair is deleted and a fresh idle pair takes its place.
    template <class Task> static void renewPair(QThread *&thread, Task *&task);
    template <class Task> static void startPair(QThread *thread, Task *task);
    template <class Task> static void finishPair(QThread *&thread, Task *&task);
    // Whether a completion slot runs for the final result of the given task:
    // called by that task's own signal, after the task told its thread to
    // quit. Any other call (from the interface, a second one) would wait for
    // a thread that nobody told to quit; it is ignored with a log line.
    template <class Task> bool isOwnResult(const Task *task) const;
    // Completion of a search, configuration or address test: false, and
    // nothing done, unless it is the running task's own result.
    template <class Task>
    bool completeSingle(bool &running, QThread *&thread, Task *&task, const char *slotName);
    // Read-back and version requests, which run alike: the guards of a
    // start, the start itself, and the end of a running request.
    bool requestMayStart(const QString &devIp, bool running, void (UdpControl::*cancel)(),
                         void (UdpControl::*fail)());
    template <class Task, class FailSignal, class ResultSignal>
    void connectRequest(Task *task, quint32 &run, FailSignal failSignal, ResultSignal resultSignal,
                        void (UdpControl::*onFail)(), void (UdpControl::*onResult)(QString));
    template <class Task> void endRequest(QThread *&thread, Task *&task, bool &running, quint32 &run);

    void finishSlot(int i, bool accepted);
    void routeCommandReply(QByteArray datagram, QString senderIp);
    // Every read-back request copy that left the command socket, and every
    // read-back reply that reached it, go through the ledger; the running
    // read-back is handed only a reply that answers its own request.
    void readBackSent(QString devIp, int devPort, QString cmd, qint64 sentAtMs);
    void routeReadBackReply(QByteArray datagram, QString senderIp);
    void detachSlots(UdpWorker *worker);
    void reportMiss(int row);
    void withdrawWorker(UdpWorker *worker);
    QList<QObject *> taskObjects() const;

    QString foundMac;
    QString curHostIp;
    QString foundIp;
    int remotePort;
    int cmdPort;
    int cfgPort;
    int seqNum;
    QString searchCmd;
    QVector<SetScence *> scenceList;
    QVector<QThread *> threadList;
    QThread *searchThread;
    Search *searchTask;
    QThread *setDeviceThread;
    SetDevice *setDeviceTask;
    QThread *pingThread;
    PingIp *pingTask;
    QThread *readbackThread;
    Readback *readbackTask;
    QThread *versionThread;
    Version *versionTask;
    UdpWorker *cmdWorker;
    UdpWorker *cfgWorker;

    // A slot is busy from its start until its result has been handled, not
    // merely while its thread runs.
    QVector<bool> slotBusy;
    // A slot whose result is being handled: its finished task stays in place
    // until then, and must not be taken for a result a second time.
    QVector<bool> slotEnding;
    // What each busy slot talks to: the worker it was started on (cleared
    // when that worker goes) and its device's address. Replies are handed
    // only to the slots whose device sent them, not to all 200.
    QVector<UdpWorker *> slotWorker;
    QVector<QHostAddress> slotAddress;

    // Search, network configuration and address test, the same way.
    bool searchRunning = false;
    bool setDeviceRunning = false;
    bool pingRunning = false;
    // Read-back and version requests: running from their start until their
    // result has been handled. The run number tells a current task's result
    // from one that a cancelled task had already queued.
    bool readbackRunning = false;
    bool versionRunning = false;
    quint32 readbackRun = 0;
    quint32 versionRun = 0;

    // A read-back reply names neither its scene nor its request: replies are
    // matched to requests by counting, per device, in the ledger. A copy
    // awaits its answer as long as a read-back takes one (1200 ms after its
    // first copy left), and 100 ms more: the reply's moment is when this
    // thread read it, and an answer taken just in time, but read late, must
    // still be counted for its own copy, or every later count is one off.
    static const int ReadBackLateness = 1300;
    ReadBackLedger readBackLedger{ReadBackLateness};
    // The device of the running read-back, and whether a copy of its
    // request has left yet.
    QString readBackDevice;
    bool readBackAsked = false;
    // The frames of the latest read-backs with their run numbers: a copy
    // that a cancelled task had already handed to the socket may still
    // leave, and be answered.
    QList<QPair<QString, quint32>> readBackFrames;

    friend class tst_UdpControl;
    friend class tst_ReadbackVersion;
};

#endif // UDPCONTROL_H

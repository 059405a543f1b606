#ifndef SPCONTROL_H
#define SPCONTROL_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

#include "readbackledger.h"

class QThread;
class SpWorker;

// The serial link to one device: opens the port through an SpWorker on a
// thread of its own, frames each command with the link's sequence number,
// waits 400 ms for the reply and reports the outcome. One request at a time;
// a new request gives up the one still waiting, which then reports nothing.
// A reply counts only for the request it answers on the port it came from:
// one still queued from before a request started, or from before the port
// was opened or closed, is dropped, and a request waiting while the port is
// opened or closed ends at its time-out: with its failure, or for a version
// request with the text that had arrived before. A port that goes away while
// open (its device unplugged) is closed by the worker and reported as a port
// that failed to open; a request then waiting ends at its time-out too.
//
// A read-back reply names neither its scene nor its request, and a device
// may answer a request after its wait has ended, even while a later one
// waits. So every read-back reply that comes on the link, also between
// requests, is counted against the requests that went out (ReadBackLedger).
// A read-back takes a reply only when no earlier request could still be
// answered as it went out; otherwise it ends at its time-out, as a reply
// for it could not be told from the earlier one's.
class SpControl : public QObject
{
    Q_OBJECT
public:
    explicit SpControl(QObject *parent = nullptr);
    ~SpControl() override;

signals:
    void controlReadySend(QString);
    void openSpFailed();
    void missDevice();
    void getAck();
    void sendVersionSig();
    void versionFail();
    void versionSuccess(QString verInfo);
    void sendReadBackSig(int);
    void readBackFail();
    void readBackSuccess(QString readBackInfo);

public slots:
    bool openSerialPort(QString com);
    void closeSerialPort();
    void sendCmd(QString cmd);
    QString frameing(QString cmd);
    void disconnectAll();
    void recvAck(QByteArray ack);
    void recvTimeOut();
    void noReadBack();
    void readBack(int mode);
    void saveReadBackInfo(QByteArray readBackInfo);
    void noVersion();
    void sendVersion();
    void saveVersion(QByteArray ver);
    void setBorder(int borderEn);
    void setResolution(int reso);
    void playScence();
    void stopScence();
    void playTime(QString time);
    void anyFourSplit(int scenceFlag, double disp_w, double disp_h, QString coord, int border);
    void anyFourSplit9ch(int scenceFlag, double disp_w, double disp_h, QString coord, int border);
    void saveE2prom(QString chx_xy, int scenceFlag);
    void saveE2prom9ch(QString chx_xy, int scenceFlag);

private:
    enum class Request { None, Command, ReadBack, Version };

    void startRequest(Request kind, const QString &cmd);
    void sendStoreScence(const QString &cmd);
    void givePairUp();
    void makeIdlePair();
    void disconnectReplies();
    void cutOffWaitingRequest();
    void raiseReplyBarrier();
    bool replyCounts(Request kind) const;
    void portLost(quint32 lost);

    void deviceBytes(const QByteArray &bytes);
    void workerSent();
    QVector<ReadBackLedger::Reply> countReadBacks(const QByteArray &bytes, quint32 request, bool beforeReadBackLeft);

    QThread *spThread = nullptr;
    SpWorker *spWorker = nullptr;
    QTimer ackTimer;
    int seqNum = 0;
    QString readBackBuf;
    QString versionBuf;
    // The request whose handlers are connected; a reply already queued when a
    // request ended or was given up is dropped instead of judged twice.
    Request pending = Request::None;
    // Replies reach the handlers queued, so one that a worker posted before a
    // request started, or before the port was opened or closed, may still be
    // on its way. A barrier queued behind such replies admits replies again
    // once it has passed: until then a delivery belongs to what came before.
    quint32 barrierRaised = 0;
    quint32 barrierPassed = 0;
    // Counts the opens and closes of the port: the loss of a port is
    // reported only while the link it was opened for is still the one open.
    quint32 link = 0;

    // The read-back requests of the link and the replies of its device.
    ReadBackLedger ledger;
    QElapsedTimer clock;
    QString deviceKey;           // the port last opened
    quint32 readBackNo = 0;      // the last read-back request
    bool readBackJudged = false; // it waits and takes replies
    bool readBackClear = false;  // no earlier request awaited an answer as it went out
    // Frames handed to the current worker, and how many of them it has
    // sent: a delivery holds what came since the worker's last send, so
    // until the read-back's own frame has gone out it holds nothing for it.
    quint64 sends = 0;
    quint64 sendsDone = 0;
    quint64 readBackSend = 0;
    // What the ledger made of each read-back reply in the worker's buffer
    // so far, in order: each delivery carries them all again.
    QVector<ReadBackLedger::Reply> bufferVerdicts;
};

#endif // SPCONTROL_H

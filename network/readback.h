#ifndef READBACK_H
#define READBACK_H

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

#include "taskend.h"

// Read-back task: asks one device for the stored layout of one scene and
// waits for its read-back reply. Sends at the 2nd, 3rd and 4th tick of a
// 300 ms timer and gives up at the 6th. A reply carries neither scene nor
// sequence number, so only a frame that came after the task's own first
// request left the socket can be its answer; one before is a late answer
// to an earlier request. One after may be too: the controller counts the
// device's requests and replies and hands the task only the replies that
// answer its own request.
class Readback : public QObject
{
    Q_OBJECT
public:
    explicit Readback(QObject *parent = nullptr);
    ~Readback() override;

    // Whether the task has its final result and has told its thread to quit.
    bool hasFinished() const { return end.reached(); }
    // The request frame as hex text, once init() has built it.
    QString request() const { return frame; }

    static constexpr int tickInterval = 300;
    static constexpr int devicePort = 8234;

signals:
    void getReadBack(QString readBackInfo);
    void noReadBack();
    void timeToSend(QString devIp, int devPort, QString cmd);

public slots:
    void init(QString devIp, int scenceFlag, int frameCnt);
    void recvMsg(QByteArray datagram, QString senderIp);
    void sendMsg();
    // The command socket reports a datagram it sent.
    void sentMsg(QString devIp, int devPort, QString cmd);

private:
    QTimer sendTimer;
    int tickCnt = 0;
    QString recvHex;
    QString devIp;
    QString frame;
    int frameCnt = 0;

    QHostAddress devAddr;
    bool requestLeft = false;
    TaskEnd end;

    friend class tst_ReadbackVersion;
};

#endif // READBACK_H

#ifndef SEARCH_H
#define SEARCH_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include "taskend.h"

// Device search task: broadcasts the search request twice within 840 ms,
// reports a progress step every 40 ms and hands on every 35-byte reply.
class Search : public QObject
{
    Q_OBJECT
public:
    explicit Search(QObject *parent = nullptr);
    ~Search() override;

    // Whether the task has its final result and has told its thread to quit.
    bool hasFinished() const { return end.reached(); }

    // Datagrams from this address are the host's own broadcasts; call
    // before the task is moved to its thread.
    void setHostIp(const QString &hostIp);

    static constexpr int tickInterval = 40;
    static constexpr int lastTick = 20;
    static constexpr int replySize = 35;
    // Steps missed by up to this much (the time between the two requests)
    // are made up at once, up to a request, which then goes out at once
    // and keeps its time to be answered, counted from when it left the
    // socket; a longer hold-up pauses the search.
    static constexpr int maxCatchUpMs = 400;

signals:
    void progressAdd();
    void searchFinish();
    void foundDevice(QString msg);
    void timeToSend(QString devIp, int devPort, QString cmd);

public slots:
    void init(QString data);
    void recvMsg(QByteArray datagram, QString senderIp);
    void sendMsg();
    // The socket's report that a datagram left (UdpWorker::sent).
    void requestSent(QString devIp, int devPort, QString cmd, qint64 sentAtMs);

private:
    void tick();
    // How far behind its time the next step is.
    qint64 lateMs() const;

    QTimer sendTimer;
    // Since init: step n is due n * tickInterval ms after it.
    QElapsedTimer clock;
    qint64 pausedMs = 0;
    int tickCnt = 0;
    // The tick of the last request asked for, and the requests asked for
    // and reported sent so far.
    int requestTick = 0;
    int requestsAsked = 0;
    int requestsLeft = 0;
    QString data;
    QString hostIp;
    TaskEnd end;
};

#endif // SEARCH_H

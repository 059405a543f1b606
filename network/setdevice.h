#ifndef SETDEVICE_H
#define SETDEVICE_H

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include "taskend.h"

// Network configuration task: broadcasts the configuration datagram three
// times, 30 ms apart; the device's echo acknowledges it, any other datagram
// or 180 ms of silence ends it without.
class SetDevice : public QObject
{
    Q_OBJECT
public:
    explicit SetDevice(QObject *parent = nullptr);
    ~SetDevice() override;

    // Whether the task has its final result and has told its thread to quit.
    bool hasFinished() const { return end.reached(); }

    // Datagrams from this address are the host's own broadcasts, which equal
    // the command; call before the task is moved to its thread.
    void setHostIp(const QString &hostIp);

    static constexpr int tickInterval = 30;

signals:
    void getDeviceAckSig();
    void setDeviceFinish();
    void timeToSend(QString devIp, int devPort, QString cmd);

public slots:
    void init(QString data);
    void recvMsg(QByteArray datagram, QString senderIp);
    void sendMsg();

private:
    QTimer sendTimer;
    int tickCnt = 0;
    QString data;
    QString hostIp;
    TaskEnd end;
};

#endif // SETDEVICE_H

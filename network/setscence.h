#ifndef SETSCENCE_H
#define SETSCENCE_H

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

#include "taskend.h"

// The task of one command slot: sends one framed command to a device up to
// three times, 300 ms apart, and waits for the device's accepting reply.
class SetScence : public QObject
{
    Q_OBJECT
public:
    SetScence();
    ~SetScence() override;

    // Whether the task has its final result and has told its thread to quit.
    bool hasFinished() const { return end.reached(); }

signals:
    void timeToRead(int);
    void timeToStop(int);
    void missDevice(int);
    void timeToSend(QString, int, QString);

public slots:
    void init(int row, QString devIp, QString data, int frameCnt);
    void recvMsg(QByteArray datagram, QString senderIp);
    void sendMsg();
    void setIndex(int i);
    int getRow();

private:
    QTimer sendTimer;
    int index = 0;
    int row = 0;
    int tickCnt = 0;
    int frameCnt = 0;
    QString data;
    QString devIp;
    QString recvHex;

    QHostAddress devAddr;
    QString acceptText;
    QString rejectText;
    TaskEnd end;
};

#endif // SETSCENCE_H

#ifndef VERSION_H
#define VERSION_H

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include "taskend.h"

// Version task: asks one device for its version text. Sends at the first
// tick of a 200 ms timer and decides at the third, from whatever text the
// device sent meanwhile.
class Version : public QObject
{
    Q_OBJECT
public:
    explicit Version(QObject *parent = nullptr);
    ~Version() override;

    // Whether the task has its final result and has told its thread to quit.
    bool hasFinished() const { return end.reached(); }

    static constexpr int tickInterval = 200;
    static constexpr int devicePort = 8234;

    // True for a datagram that is a frame of the device protocol (an
    // acknowledgement, a read-back reply, a command): 0x55 first and the
    // CRC-16 of the bytes between the header and the CRC last.
    static bool isDeviceFrame(const QByteArray &datagram);

signals:
    void getVersionSig(QString versionInfo);
    void noVersionSig();
    void timeToSend(QString devIp, int devPort, QString cmd);

public slots:
    void init(QString devIp, int frameCnt);
    void recvMsg(QByteArray datagram, QString senderIp);
    void sendMsg();

private:
    QTimer sendTimer;
    int tickCnt = 0;
    // The device's datagrams, kept apart until the decision: a frame split
    // over datagrams is known only once its last piece is in.
    QList<QByteArray> recvData;
    QString recvText;
    QString devIp;
    QString frame;

    QHostAddress devAddr;
    TaskEnd end;
};

#endif // VERSION_H

#ifndef UDPWORKER_H
#define UDPWORKER_H

#include <QByteArray>
#include <QObject>
#include <QString>

class QUdpSocket;

// Owns one UDP socket of the network link: hex text in, one datagram out;
// every datagram received goes out as raw bytes with its sender's address.
// Knows nothing of frames or devices.
class UdpWorker : public QObject
{
    Q_OBJECT
public:
    UdpWorker();
    ~UdpWorker() override;

signals:
    void error();
    // senderIp is the dotted address the datagram came from, so that a task
    // can tell its own device's replies from anyone else's.
    void getMsg(QByteArray datagram, QString senderIp);
    // After each datagram written whole: the send's arguments and the moment
    // it left, on the clock of QElapsedTimer::msecsSinceReference(). A send
    // may wait on a busy thread long after it was asked for, so a task times
    // its answers from this.
    void sent(QString devIp, int devPort, QString cmd, qint64 sentAtMs);

public slots:
    void init(QString hostIp, int hostPort);
    void send(QString devIp, int devPort, QString cmd);
    void receive();

private:
    QUdpSocket *udpSocket;
};

#endif // UDPWORKER_H

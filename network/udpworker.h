#ifndef UDPWORKER_H
#define UDPWORKER_H

#include <QByteArray>
#include <QList>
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
    // A datagram of send() has left the socket whole. Every datagram that
    // had reached the socket before it has been handed on by then, so a
    // task can tell replies to it from answers to earlier requests.
    // It carries the send's arguments and the moment it left, on the clock of
    // QElapsedTimer::msecsSinceReference(): a send may wait on a busy thread
    // long after it was asked for, so a task times its answers from this.
    void sent(QString devIp, int devPort, QString cmd, qint64 sentAtMs);

public slots:
    void init(QString hostIp, int hostPort);
    void send(QString devIp, int devPort, QString cmd);
    void receive();

private:
    struct HeldSend {
        QString devIp;
        int devPort;
        QString cmd;
    };
    void write(const QString &devIp, int devPort, const QString &cmd);

    QUdpSocket *udpSocket;
    // Set once init() has bound the socket and receive() is connected.
    bool receiving = false;
    // Sends that wait until the datagrams that came before them are
    // handed on; receive() sends them, in order.
    QList<HeldSend> held;
};

#endif // UDPWORKER_H

#ifndef SPWORKER_H
#define SPWORKER_H

#include <QByteArray>
#include <QObject>
#include <QString>

class QSerialPort;

class SpWorker : public QObject
{
    Q_OBJECT
public:
    explicit SpWorker(QObject *parent = nullptr);
    ~SpWorker() override;

    // More than the longest reply (87 bytes) many times over; a device that
    // keeps talking without being asked cannot grow memory or the log further.
    static constexpr int RecvBufferLimit = 4096;

signals:
    void readyReadData(QByteArray readByte);

public slots:
    bool open(QString com);
    void close();
    void read();
    void send(QString cmd);

private:
    QSerialPort *port;
    QByteArray recvBuffer;
};

#endif // SPWORKER_H

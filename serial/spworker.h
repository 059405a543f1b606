#ifndef SPWORKER_H
#define SPWORKER_H

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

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
    // The open port failed under the worker (its device removed, the line
    // hung up) and has been closed.
    void portGone();
    // A send has emptied recvBuffer: every later delivery holds only bytes
    // that came after that send.
    void sent();

public slots:
    bool open(QString com);
    void close();
    void read();
    void send(QString cmd);

private slots:
    void portError(QSerialPort::SerialPortError error);
    void closeGonePort();

private:
    QSerialPort *port;
    QByteArray recvBuffer;
    QString openName; // as logged at the open
    bool goneClosePending = false;
};

#endif // SPWORKER_H

#include "spworker.h"

#include "hextext.h"
#include "portname.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QSerialPort>

namespace {
constexpr int OpenAttempts = 300;
constexpr qint64 ReadSettleMs = 15;
}

SpWorker::SpWorker(QObject *parent)
    : QObject(parent)
    , port(new QSerialPort(this))
{
}

SpWorker::~SpWorker()
{
    port->close();
}

bool SpWorker::open(QString com)
{
    const QString name = acceptedPortName(com);
    if (name.isEmpty())
        return false;

    port->setPortName(portLocation(name));
    port->setBaudRate(QSerialPort::Baud115200, QSerialPort::AllDirections);
    port->setDataBits(QSerialPort::Data8);
    port->setFlowControl(QSerialPort::NoFlowControl);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);

    for (int attempt = 0; attempt < OpenAttempts; ++attempt) {
        if (port->open(QIODevice::ReadWrite)) {
            qDebug().noquote() << "success to open serial port" << name;
            openName = name;
            connect(port, SIGNAL(readyRead()), this, SLOT(read()));
            connect(port, SIGNAL(errorOccurred(QSerialPort::SerialPortError)),
                    this, SLOT(portError(QSerialPort::SerialPortError)));
            return true;
        }
        qDebug().noquote() << attempt << "fail to open serial port" << name;
    }
    return false;
}

void SpWorker::close()
{
    port->close();
}

// A port whose device has gone stays readable with nothing to read: on Linux
// every read then ends the port's notification with ReadError (the line hung
// up, as when a USB adapter is pulled), elsewhere the port reports
// ResourceError. Left open, such a port wakes this thread without end, so it
// is closed, once the port's own notification has returned.
void SpWorker::portError(QSerialPort::SerialPortError error)
{
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)
        return;
    if (goneClosePending || !port->isOpen())
        return;
    goneClosePending = true;
    QMetaObject::invokeMethod(this, "closeGonePort", Qt::QueuedConnection);
}

void SpWorker::closeGonePort()
{
    goneClosePending = false;
    if (!port->isOpen())
        return; // closed meanwhile by the controller
    qDebug().noquote() << "serial port gone" << openName;
    port->close();
    emit portGone();
}

void SpWorker::read()
{
    // Let the rest of a reply arrive (at 115200 baud 15 ms carry about 172
    // bytes), so that one delivery usually holds the whole of it.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ReadSettleMs) {
    }

    const QByteArray taken = port->isOpen() ? port->readAll() : QByteArray();
    const int room = RecvBufferLimit - recvBuffer.size();
    if (room <= 0)
        return; // full: what arrives is dropped until the next send
    recvBuffer.append(taken.left(room));

    const QString hex = QString::fromLatin1(recvBuffer.toHex());
    qDebug().noquote() << "saveByte" << hex;
    if (recvBuffer.size() > 4) {
        qDebug().noquote() << "sp hex read:" << hex;
        emit readyReadData(recvBuffer);
    }
}

void SpWorker::send(QString cmd)
{
    QByteArray bytes;
    hexTextToBytes(cmd, bytes);
    if (port->isOpen())
        port->write(bytes);
    recvBuffer.clear();
    emit sent();
}

#include "systemhostenumeration.h"

#include <QNetworkAddressEntry>
#include <QNetworkInterface>
#include <QSerialPort>
#include <QSerialPortInfo>

QStringList SystemHostEnumeration::addressTexts()
{
    QStringList texts;
    // Flags are not looked at: interfaces that are down, loopback or virtual
    // are walked like any other.
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        const QList<QNetworkAddressEntry> entries = iface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries)
            texts << entry.ip().toString();
    }
    return texts;
}

bool SystemHostEnumeration::portUsable(const QSerialPortInfo &info)
{
    QSerialPort port(info);
    if (port.open(QIODevice::ReadWrite)) {
        port.close();
        return true;
    }
    // Held by another program: still a port the operator may pick.
    return port.error() == QSerialPort::PermissionError;
}

QStringList SystemHostEnumeration::usablePortNames()
{
    QStringList names;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports) {
        if (portUsable(info))
            names << info.portName();
    }
    return names;
}

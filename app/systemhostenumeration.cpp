#include "systemhostenumeration.h"

#include <QNetworkAddressEntry>
#include <QNetworkInterface>
#include <QSerialPort>
#include <QSerialPortInfo>

#include "portname.h"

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

bool SystemHostEnumeration::portUsable(const QString &location)
{
    QSerialPort port(location);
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
        // Only names the serial link would open are offered.
        if (!acceptedPortName(info.portName()).isEmpty() && portUsable(info.systemLocation()))
            names << info.portName();
    }
    return names;
}

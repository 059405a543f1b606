#include "systemhostenumeration.h"

#include <QNetworkAddressEntry>
#include <QNetworkInterface>
#include <QSerialPort>
#include <QSerialPortInfo>

#include "portname.h"

#ifdef Q_OS_LINUX
#include <dirent.h>
#endif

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

QStringList SystemHostEnumeration::terminalDeviceNames()
{
    QStringList names;
#ifdef Q_OS_LINUX
    if (DIR *dir = ::opendir("/sys/class/tty")) {
        while (const dirent *entry = ::readdir(dir))
            names << QString::fromLocal8Bit(entry->d_name);
        ::closedir(dir);
    }
    names.sort();
#endif
    return names;
}

QStringList SystemHostEnumeration::usablePortNames()
{
    // Walking the system's port list costs far more than probing the ports
    // (on Linux it resolves every terminal device, virtual consoles
    // included); a port comes or goes only with a terminal device, so the
    // list is walked again only when those changed. Where they cannot be
    // read cheaply it is walked every time.
    const QStringList terminals = terminalDeviceNames();
    if (terminals.isEmpty() || terminals != m_terminals) {
        m_terminals = terminals;
        m_ports.clear();
        const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
        for (const QSerialPortInfo &info : ports) {
            // Only names the serial link would open are offered.
            if (!acceptedPortName(info.portName()).isEmpty())
                m_ports << qMakePair(info.portName(), info.systemLocation());
        }
    }
    // Every listed port is probed each time: one may have been taken or
    // freed meanwhile.
    QStringList names;
    for (const auto &port : qAsConst(m_ports)) {
        if (portUsable(port.second))
            names << port.first;
    }
    return names;
}

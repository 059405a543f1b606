#ifndef SYSTEMHOSTENUMERATION_H
#define SYSTEMHOSTENUMERATION_H

#include <QList>
#include <QPair>
#include <QStringList>

#include "hostenumeration.h"

// The real lists: QNetworkInterface for the addresses, QSerialPortInfo for
// the ports. A port is listed when the serial link accepts its name and it
// opens for reading and writing (closed again at once) or is only held by
// another program.
class SystemHostEnumeration : public HostEnumeration
{
public:
    QStringList addressTexts() override;
    QStringList usablePortNames() override;

    // location: the port's node (systemLocation), or a bare name.
    static bool portUsable(const QString &location);

    // The names of the system's terminal devices where the system offers
    // them cheaply (Linux: /sys/class/tty), else empty.
    static QStringList terminalDeviceNames();

private:
    // The ports of the last system list whose names the link accepts, as
    // (name, location); kept while the terminal devices stay the same.
    QList<QPair<QString, QString>> m_ports;
    QStringList m_terminals;
};

#endif // SYSTEMHOSTENUMERATION_H

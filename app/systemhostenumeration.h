#ifndef SYSTEMHOSTENUMERATION_H
#define SYSTEMHOSTENUMERATION_H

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
};

#endif // SYSTEMHOSTENUMERATION_H

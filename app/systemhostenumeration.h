#ifndef SYSTEMHOSTENUMERATION_H
#define SYSTEMHOSTENUMERATION_H

#include "hostenumeration.h"

class QSerialPortInfo;

// The real lists: QNetworkInterface for the addresses, QSerialPortInfo for
// the ports. A port counts as usable when it opens for reading and writing
// (closed again at once) or is only held by another program.
class SystemHostEnumeration : public HostEnumeration
{
public:
    QStringList addressTexts() override;
    QStringList usablePortNames() override;

    static bool portUsable(const QSerialPortInfo &info);
};

#endif // SYSTEMHOSTENUMERATION_H

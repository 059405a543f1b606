#ifndef HOSTENUMERATION_H
#define HOSTENUMERATION_H

#include <QStringList>

// What the host offers: the text of every address of every network
// interface, and the serial ports that can be opened. GetIpSp builds its
// lists from these; tests put a fake in place of the system's lists.
// Called from the list worker's thread.
class HostEnumeration
{
public:
    virtual ~HostEnumeration() = default;
    // Every address entry of every interface, in the order the system
    // reports them, each as QHostAddress::toString() gives it.
    virtual QStringList addressTexts() = 0;
    // The names of the usable serial ports, in the order of the system's list.
    virtual QStringList usablePortNames() = 0;
};

#endif // HOSTENUMERATION_H

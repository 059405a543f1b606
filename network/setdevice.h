#ifndef SETDEVICE_H
#define SETDEVICE_H

#include <QObject>

// Network configuration task: gives a device its address by its MAC address.
class SetDevice : public QObject
{
    Q_OBJECT
public:
    SetDevice();
    ~SetDevice() override;
};

#endif // SETDEVICE_H

#ifndef UDPCONTROL_H
#define UDPCONTROL_H

#include <QObject>

class UdpControl : public QObject
{
    Q_OBJECT
public:
    explicit UdpControl(QObject *parent = nullptr);
    ~UdpControl() override;
};

#endif // UDPCONTROL_H

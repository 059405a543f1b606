#include "udpcontrol.h"

UdpControl::UdpControl(QObject *parent)
    : QObject(parent)
{
}

UdpControl::~UdpControl() = default;

#include "timerctrl.h"

TimerCtrl::TimerCtrl(QObject *parent)
    : QObject(parent)
{
}

TimerCtrl::~TimerCtrl() = default;

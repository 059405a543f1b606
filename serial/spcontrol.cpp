#include "spcontrol.h"

SpControl::SpControl(QObject *parent)
    : QObject(parent)
{
}

SpControl::~SpControl() = default;

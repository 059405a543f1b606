#include "setdevice.h"

SetDevice::SetDevice() = default;

SetDevice::~SetDevice() = default;

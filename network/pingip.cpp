#include "pingip.h"

PingIp::PingIp() = default;

PingIp::~PingIp() = default;

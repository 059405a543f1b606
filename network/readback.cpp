#include "readback.h"

Readback::Readback() = default;

Readback::~Readback() = default;

#include "version.h"

Version::Version() = default;

Version::~Version() = default;

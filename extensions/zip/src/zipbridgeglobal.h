#pragma once

#include "kv/kvglobal.h"

// Format name of the archives this extension opens.
#define ZIPBRIDGE_FORMAT "ZIP"

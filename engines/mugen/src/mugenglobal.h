#pragma once

#include "kv/kvglobal.h"

// The folder name under Resources/engines that this plug-in is loaded from.
#define MUGEN_ENGINE_FOLDER "mugen"

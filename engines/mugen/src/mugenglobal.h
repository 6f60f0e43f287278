#pragma once

#include "kv/kvglobal.h"

#include <QString>

// The folder name under Resources/engines that this plug-in is loaded from.
#define MUGEN_ENGINE_FOLDER "mugen"

// The archive option that decides when sprite textures are uploaded, read by the archive
// and by each sprite; the program's options write it under the same key.
inline constexpr QLatin1String TexUploadMethodOption("texUploadMethod");

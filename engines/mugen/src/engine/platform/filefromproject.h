#pragma once

#include "mugenglobal.h"

namespace KV {
class Project;
class ProjectFile;
} // namespace KV

namespace Engine {

// The project's file of the type whose name ends with the name (with either separator,
// compared with case), in the project's order, so that a run reads the documents as the
// editor holds them; null when none does or there is no project.
KV::ProjectFile* fileFromProject(KV::Project* project, const char* name, int type);

} // namespace Engine

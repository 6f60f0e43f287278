#pragma once

#include "engine/states/minstructionscope.h"

namespace Engine {

class MExecContextInfo;

// Up to strlen(types) comma-separated values ('i' int, 'f' float, 'n' any) compiled into the
// scopes, each replacing what its scope held; read receives how many. Text after the last
// value read fails unless trailing is allowed.
bool readParameterValues(MExecContextInfo* info, const char* text, const char* types, MInstructionScope* const* scopes,
                         int& read, bool allowTrailing);

} // namespace Engine

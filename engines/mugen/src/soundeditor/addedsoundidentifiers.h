#pragma once

#include "mugenglobal.h"

#include "media/addedidentifiers.h"
#include "soundeditor/addsom.h"

namespace KV {
class Sounds;
} // namespace KV

// The identifiers of sounds added from files: the dialog's group and running number, or
// both read from the file names, against the sounds of the archive.
class AddedSoundIdentifiers : public AddedIdentifiers
{
public:
    AddedSoundIdentifiers(const KV::Sounds& archive, const AddSomInfo& info, GroupQuestion askGroup,
                          ConflictQuestion askConflict);
};

#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebugdynamicstring.h"
#include "engine/gameplay/character/mcommand.h"

#include <cstdint>
#include <memory>

namespace Engine {

class MTextFile;

// The command blocks of a character's command file, in file order, with their names.
class MCommands
{
public:
    // At most this many distinct labels (127 names) fit the command flags of a player.
    static constexpr std::int32_t LabelLimit = 128;

    // Reads [Defaults], [Remap] and every [Command]; false, with the reason through the game's
    // error channel, on the first error (commands read so far stay).
    bool parse(MTextFile* file);
    // Frees every command and name.
    void clear();

    // The label of the latest command of that name, or -1.
    std::int32_t labelOf(const char* name) const;

    std::unique_ptr<MCommand[]> commands;
    std::unique_ptr<MDebugDynamicString[]> names;
    std::uint32_t count = 0;
    std::int32_t labelCounter = 1;
};

} // namespace Engine

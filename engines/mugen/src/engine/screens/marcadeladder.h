#pragma once

#include "mugenglobal.h"

#include <vector>

namespace Engine {

class MCharacters;
struct MGameRandom;

// The order of the computer's opponents in an arcade run: the characters shuffled, then
// taken by order level, as many per level as the level's match count asks for.
class MArcadeLadder
{
public:
    // The ladder for a computer team of `members` characters over all its rounds; `team`
    // picks the team match counts. Ended by -1.
    static std::vector<int> build(const MCharacters& characters, int members, bool team, MGameRandom& rng);
    // Puts the ladder into the table's match order, growing it to the ladder's length.
    static bool apply(MCharacters& characters, const std::vector<int>& ladder);
};

} // namespace Engine

#pragma once

#include "mugenglobal.h"

#include "engine/gameplay/animation/manimation.h"
#include "engine/platform/mgeometry.h"
#include "engine/support/mgroupedmap.h"

#include <memory>

namespace Engine {

class MTextFile;

// The box scale applied to every box coordinate read while it differs from 1; the character
// loader sets it around reading a character's animations.
extern MPointF g_clsnScale;

// The actions of an AIR text keyed (0, action number), each owning its elements and their
// box references.
class MAnimations : public MGroupedMap<MAnimation>
{
public:
    explicit MAnimations(unsigned capacity);
    ~MAnimations() override;

    // Every "Begin Action" section of the text, or only the actions of `wanted` (ended by -1,
    // boxes then skipped). `depth` reads the boxes' depth pairs. Null on failure, with the
    // reason in g_lastError.
    static std::unique_ptr<MAnimations> parse(MTextFile* text, bool depth, const int* wanted);
    // The same from a file of the game.
    static std::unique_ptr<MAnimations> parse(const char* path, bool depth, const int* wanted);

    // The action of a number, or null.
    MAnimation* action(int number);
};

} // namespace Engine

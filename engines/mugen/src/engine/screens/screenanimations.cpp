// The animations the screens read from their definitions: the screenpack's, the fight
// screen's and the portraits'. A vel definition's boxes carry depth pairs.
#include "engine/screens/mfightscreen.h"

#include "engine/gameplay/animation/manimations.h"

namespace Engine {

MAnimations* loadAnimations(MTextFile* text, bool vel)
{
    return MAnimations::parse(text, vel, nullptr).release();
}

MAnimations* loadAnimations(const char* path, bool vel)
{
    return MAnimations::parse(path, vel, nullptr).release();
}

void releaseAnimations(MAnimations* animations)
{
    delete animations;
}

} // namespace Engine

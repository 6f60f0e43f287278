// The game block's persistent animations: made with the game variables, filled by
// GameMakeAnim, ticked by the fight frame, drawn by the fight's drawing, emptied each round.
#include "engine/flow/mgamesystem.h"

#include "engine/gameplay/persistanim/mpersistanims.h"
#include "engine/platform/mgeometry.h"
#include "engine/screens/mfightscreen.h"

#include <cmath>

namespace Engine {

bool MGameSystem::createPersistAnims()
{
    persistAnims = MPersistAnims::create().release();
    return persistAnims != nullptr;
}

void MGameSystem::releasePersistAnims()
{
    delete persistAnims;
    persistAnims = nullptr;
}

void MGameSystem::clearPersistAnims()
{
    if (persistAnims)
        persistAnims->clear();
}

void MGameSystem::tickPersistAnims()
{
    if (persistAnims)
        persistAnims->tick();
}

MPointF MGameSystem::cameraScreenOrigin()
{
    // Without a camera the players stand in the default view, whose origin is 0.
    const MStageView& v = currentStageView();
    if (!v.running)
        return MPointF{};
    return MPointF{float(v.cameraX), float(v.zoom * v.cameraY + v.cutOffset)};
}

bool MGameSystem::makePersistAnim(int action, MPointF screenAt, bool flip, bool under)
{
    if (!persistAnims || !fightScreen)
        return false;
    const MPointF origin = cameraScreenOrigin();
    const float scale = fightScreen->commonFxScale * motifScale;
    const MPersistAnims::Place place{MPointF{origin.x + screenAt.x, origin.y + screenAt.y}, flip,
                                     MPointF{scale, scale}};
    return persistAnims->add(under ? MPersistAnims::Under : MPersistAnims::Over, place, action,
                             fightScreen->commonFxAnimations, fightScreen->commonFxSprites);
}

void MGameSystem::drawPersistAnims()
{
    if (!persistAnims)
        return;
    const MPointF origin = cameraScreenOrigin();
    persistAnims->draw(MPointF{std::round(origin.x), std::round(origin.y)});
}

} // namespace Engine

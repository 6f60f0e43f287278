#include "engine/gameplay/player/mplayer.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/animation/manimelement.h"
#include "engine/gameplay/animation/mclsns.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/msprites.h"

#include <cstdio>

namespace Engine {

namespace {

constexpr MColor HittableBoxes = 0xFFFF0000;
constexpr MColor GuardingBoxes = 0xFFC00000 | 0x40;
constexpr MColor ProtectedBoxes = 0x7F0000 | 0x7F00;
constexpr MColor AttackBoxes = 0x000000FF;
constexpr MColor HitByTextColor = 0xD4FFFF;
constexpr int HitStateBit = 2;

double gameWidth()
{
    return g_system ? g_system->gameCoord.width : 320.0;
}

// The palette effect and remaps of a player while it draws; the previous ones come back.
class DrawSetup
{
public:
    DrawSetup(const MPalFXInfo* palFX, const MPaletteRemapTable* remap)
        : m_palFX(MGraphicsSystem::m_userPalFX)
        , m_remap(MSprites::s_remapTable)
    {
        MGraphicsSystem::setPaletteFX(palFX);
        MSprites::s_remapTable = remap;
    }
    ~DrawSetup()
    {
        MGraphicsSystem::setPaletteFX(m_palFX);
        MSprites::s_remapTable = m_remap;
    }
    DrawSetup(const DrawSetup&) = delete;
    DrawSetup& operator=(const DrawSetup&) = delete;

private:
    const MPalFXInfo* m_palFX;
    const MPaletteRemapTable* m_remap;
};

} // namespace

void MPlayer::draw() const
{
    MPointF ratio{1, 1};
    const MPlayer* owner = spriteOwnerSlot >= 0 && g_system && g_system->playerList
                               ? g_system->playerList->at(spriteOwnerSlot)
                               : nullptr;
    if (owner && owner != this) {
        const double own = localScale();
        const double theirs = owner->localScale();
        ratio.x = float(theirs * owner->constants.xscale / (own * constants.xscale));
        ratio.y = float(theirs * owner->constants.yscale / (own * constants.yscale));
    }
    MRenderPacket packet = screenPacket;
    if (moveType == HitStateBit && hitShakeTime > 0)
        packet.posX += float(facing * (stateTime % 2) * gameWidth() / 320.0);
    const DrawSetup setup(palFX, remapTable);
    animState->sprPriority = sprPriority;
    animState->draw(packet, ratio);
}

void MPlayer::drawDebugInfo() const
{
    const MAnimElement* element = animState ? animState->element : nullptr;
    if (!element)
        return;
    const MPointF position{screenPacket.posX, screenPacket.posY};
    const MPointF scale{screenPacket.scaleX, screenPacket.scaleY};
    char text[32];
    hitByText(text, sizeof text);
    if (text[0] && g_system && g_system->debugInfoLevel != 0)
        MGraphicsSystem::drawText(MPointF{position.x - 28, position.y - 2}, g_system->font4x6, 0, 1, HitByTextColor,
                                  text, MPointF{1, 1});
    const bool hittable = !text[0];
    if (MGraphicsSystem::s_collisionBox && element->clsn2) {
        const MColor color = !hittable ? ProtectedBoxes : guarding ? GuardingBoxes : HittableBoxes;
        element->clsn2->draw(position, scale, color, facing, false);
    }
    if (MGraphicsSystem::s_attackBox && element->clsn1)
        element->clsn1->draw(position, scale, AttackBoxes, facing, false);
}

} // namespace Engine

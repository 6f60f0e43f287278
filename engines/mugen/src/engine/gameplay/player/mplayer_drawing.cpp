/*
 * Draws one player from its screenPacket: the sprite, the shadow and a debug overlay. The sprite
 * and shadow paths install the player's palette effect and remap table in shared graphics state
 * for the length of the call, then scale the animation by the ratio to whoever owns the sprites.
 * The overlay path reads the current animation element for its collision boxes and, when the debug
 * level is not zero, goes on to the position cross, width lines and target list. The methods are
 * const and leave screenPacket alone, so it must be up to date before any of them runs.
 */
#include "engine/gameplay/player/mplayer.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/animation/manimelement.h"
#include "engine/gameplay/animation/mclsns.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/msprites.h"
#include "engine/states/mstatedef.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Engine {

namespace {

constexpr MColor HittableBoxes = 0xFFFF0000;
constexpr MColor GuardingBoxes = 0xFFC00000 | 0x40;
constexpr MColor ProtectedBoxes = 0x7F0000 | 0x7F00;
constexpr MColor AttackBoxes = 0x000000FF;
constexpr MColor HitByTextColor = 0xD4FFFF;
constexpr MColor CrossColor = 0xC0FFFFFF;
constexpr MColor BodyWidthColor = 0x7F40;
constexpr MColor ExtraWidthColor = 0x407F;
constexpr MColor TargetColor = 0xFFC0FF;
// Compared with moveType for equality, not used as a mask.
constexpr int HitStateBit = 2;

// Falls back to 320 without a game system, which makes the gameWidth() / 320 factor exactly 1.
double gameWidth()
{
    return g_system ? g_system->gameCoord.width : 320.0;
}

// The palette effect and remaps of a player while it draws; the previous ones come back.
class DrawSetup
{
public:
    // The initialiser list saves the old pointers before the body overwrites them. Both arguments
    // are borrowed and must outlive this object.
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
    // A copy would restore the saved pointers a second time, possibly over a setup made later.
    DrawSetup(const DrawSetup&) = delete;
    DrawSetup& operator=(const DrawSetup&) = delete;

private:
    const MPalFXInfo* m_palFX;
    const MPaletteRemapTable* m_remap;
};

} // namespace

// Null means there is no separate owner to look up: the slot is negative, or there is no player
// list yet.
const MPlayer* MPlayer::spriteOwnerPlayer() const
{
    return spriteOwnerSlot >= 0 && g_system && g_system->playerList ? g_system->playerList->at(spriteOwnerSlot)
                                                                     : nullptr;
}

// Scale that makes sprites borrowed from another player appear at that player's size. With an
// owner at local scale 2 and xscale 1, and this player at local scale 1 and xscale 0.5, x becomes
// 2 * 1 / (1 * 0.5) = 4.
MPointF MPlayer::spriteOwnerRatio() const
{
    const MPlayer* owner = spriteOwnerPlayer();
    if (!owner || owner == this)
        return MPointF{1, 1};
    const double own = localScale();
    const double theirs = owner->localScale();
    return MPointF{float(theirs * owner->constants.xscale / (own * constants.xscale)),
                   float(theirs * owner->constants.yscale / (own * constants.yscale))};
}

void MPlayer::draw() const
{
    // A copy, so the shake offset below does not build up in screenPacket from frame to frame.
    MRenderPacket packet = screenPacket;
    // While shaking from a hit, the sprite moves on odd state ticks and returns on even ones. At a
    // game width of 640 and facing -1 the offset alternates between -2 and 0.
    if (moveType == HitStateBit && hitShakeTime > 0)
        packet.posX += float(facing * (stateTime % 2) * gameWidth() / 320.0);
    const DrawSetup setup(palFX, remapTable);
    // The priority lives in the player and is handed over before the draw call that follows.
    animState->sprPriority = sprPriority;
    animState->draw(packet, spriteOwnerRatio());
}

void MPlayer::drawShadow() const
{
    const double k = localScale();
    // spriteOwnerRatio divides by both scales, so a zero scale leaves here before it is called.
    if (constants.xscale == 0 || constants.yscale == 0 || !animState)
        return;
    const DrawSetup setup(palFX, remapTable);
    MGraphicsSystem::drawShadow(animState.get(), screenPacket, float(pos.y), float(constants.shadowOffset * k),
                                spriteOwnerRatio());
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
    // An empty text from hitByText means that nothing limits what may hit the player, so the same
    // buffer decides both the label and the box colour.
    const bool hittable = !text[0];
    if (MGraphicsSystem::s_collisionBox && element->clsn2) {
        // Protection wins over guarding: a guarding player with a hit-by text still gets the
        // protected colour.
        const MColor color = !hittable ? ProtectedBoxes : guarding ? GuardingBoxes : HittableBoxes;
        element->clsn2->draw(position, scale, color, facing, false);
    }
    if (MGraphicsSystem::s_attackBox && element->clsn1)
        element->clsn1->draw(position, scale, AttackBoxes, facing, false);
    // drawDebugMarks uses g_system without a check of its own, so the test here is its
    // precondition.
    if (g_system && g_system->debugInfoLevel != 0)
        drawDebugMarks(position);
}

void MPlayer::drawDebugMarks(MPointF position) const
{
    const MPoint at{int(position.x), int(position.y)};
    // The centre pixel and its four neighbours form a small cross.
    for (const MPoint d : {MPoint{0, 0}, MPoint{-1, 0}, MPoint{1, 0}, MPoint{0, -1}, MPoint{0, 1}}) {
        const MPoint point{at.x + d.x, at.y + d.y};
        if (MGraphicsSystem::m_renderMode == MGraphicsSystem::OpenGLMode)
            MGraphicsSystem::drawPointInverted(point);
        else
            MGraphicsSystem::drawPoint(point, CrossColor);
    }
    const float k = float(localScale());
    const bool inAir = stateType == MStateDef::TypeAir;
    // Distances are signed by facing. With front 16, back 15 and k 1, the body line runs from -15
    // to 16 when facing 1, and from 15 to -16 when facing -1.
    const float front = float(inAir ? constants.airFront : constants.groundFront) * k * float(facing);
    const float back = -float(inAir ? constants.airBack : constants.groundBack) * k * float(facing);
    const auto line = [&position](float from, float to, MColor color) {
        MGraphicsSystem::drawLine(MPointF{position.x + from, position.y}, MPointF{position.x + to, position.y}, color);
    };
    line(back, front, BodyWidthColor);
    // The extra widths continue outward from the ends of the body line: playerFront 4 extends a
    // front of 16 to 20.
    line(front, front + float(playerFront) * k * float(facing), ExtraWidthColor);
    line(back, back - float(playerBack) * k * float(facing), ExtraWidthColor);
    const MFont* font = g_system->font4x6;
    MGraphicsSystem::drawTextFmt(MPointF{position.x, position.y + 4}, font, 0, 0, 0xFFFFFF, "%s, %i%s", name,
                                 int(id), hitDef.active ? " H" : "");
    if (!targets || targets->count() == 0)
        return;
    char text[256] = "Target ";
    const std::size_t start = std::strlen(text);
    std::size_t used = start;
    // Entries can sit anywhere in the map, so the loop walks the capacity and skips empty places
    // instead of stopping at count().
    for (unsigned i = 0; i < targets->capacity() && used < sizeof text; ++i) {
        const MTarget* target = targets->itemAt(int(i));
        if (!target)
            continue;
        // No comma before the first entry, which is recognised by nothing having been added after
        // the prefix.
        const char* separator = used > start ? ", " : "";
        // A target whose player is gone or inactive shows its juggle value without an id.
        const int written = target->player && target->player->active
                                ? std::snprintf(text + used, sizeof text - used, "%s%i %i", separator,
                                                int(target->player->id), int(target->juggle))
                                : std::snprintf(text + used, sizeof text - used, "%s %i", separator, int(target->juggle));
        // snprintf returns the length it wanted, which can exceed the space left. Clamping to the
        // buffer size ends the loop and keeps the size passed to snprintf above zero; a negative
        // error result counts as nothing written.
        used = std::min(sizeof text, used + std::size_t(std::max(written, 0)));
    }
    MGraphicsSystem::drawText(MPointF{position.x, position.y + 12}, font, 0, 0, TargetColor, text, MPointF{1, 1});
}

} // namespace Engine

// ModifyBG's values applied to a background element: the state language's record meets the
// element here, where the element is known.
#include "engine/states/mmodifybgcontroller.h"

#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/background/mbg.h"
#include "engine/gameplay/background/mbgdef.h"
#include "engine/platform/msprite.h"
#include "engine/platform/msprites.h"

namespace Engine {

namespace {

using Info = MModifyBGController::Info;

// Integers mark an omitted parameter with NotGiven; floats have their own test in Info::isGiven.
bool given(std::int32_t value)
{
    return value != MModifyBGController::NotGiven;
}

void copyGiven(float value, float& field)
{
    if (Info::isGiven(value))
        field = value;
}

// Each axis is tested on its own, so a record that gives only x leaves y as it was.
void copyGiven(const float* values, MPointF& field)
{
    copyGiven(values[0], field.x);
    copyGiven(values[1], field.y);
}

void copyGiven(std::int32_t value, std::int32_t& field)
{
    if (given(value))
        field = value;
}

void applyTiling(MBG& e, const Info& info)
{
    const bool parallax = e.type == MBG::Parallax;
    // A parallax element knows only on or off for x: a given 5 becomes 1 and a given 0 stays 0. A
    // given y value is ignored for it.
    if (given(info.tile[0]))
        e.tile.x = parallax ? (info.tile[0] != 0 ? 1 : 0) : info.tile[0];
    if (given(info.tile[1]) && !parallax)
        e.tile.y = info.tile[1];
    copyGiven(info.tileSpacing, e.tileSpacing);
    if (!e.animState)
        return;
    // For an animated element, a given spacing below 1 turns tiling off on that axis, even if the
    // same record has just given a tile value. This must therefore follow both copies above.
    if (Info::isGiven(info.tileSpacing[0]) && e.tileSpacing.x < 1)
        e.tile.x = 0;
    if (Info::isGiven(info.tileSpacing[1]) && e.tileSpacing.y < 1)
        e.tile.y = 0;
}

void applyPicture(const MBGDef* def, MBG& e, const Info& info)
{
    if (given(info.actionNo) && e.animState) {
        e.actionNo = info.actionNo;
        e.animState->change(info.actionNo, true);
    }
    // The sprite changes only on an element that has no animation and is not parallax, and only
    // when both parts of the sprite number are given.
    if (e.animState || e.type == MBG::Parallax || !given(info.spriteNo[0]) || !given(info.spriteNo[1]) || !def
        || !def->sprites || !def->sprites->m_sprites)
        return;
    const int slot = def->sprites->m_sprites->find(info.spriteNo[0], info.spriteNo[1]);
    const MSprite* sprite = slot < 0 ? nullptr : def->sprites->m_sprites->itemAt(slot);
    // A sprite that is not found leaves the old picture in place. Index and size are set together
    // so that the size always belongs to the sprite shown.
    if (!sprite)
        return;
    e.spriteIndex = slot;
    e.spriteSize = {float(sprite->m_width), float(sprite->m_height)};
}

} // namespace

// What the record does not give keeps its value. The element must not be null; def may be, and
// then the sprite cannot change.
void MModifyBGController::applyInfo(const MBGDef* def, MBG* element, const Info& info)
{
    MBG& e = *element;
    if (given(info.enabled))
        e.enabled = info.enabled != 0;
    if (given(info.visible))
        e.visible = info.visible != 0;
    if (Info::isGiven(info.pos[0]))
        e.positionX = info.pos[0];
    if (Info::isGiven(info.pos[1]))
        e.positionY = info.pos[1];
    copyGiven(info.start, e.start);
    copyGiven(info.delta, e.delta);
    copyGiven(info.velocity, e.velocity);
    copyGiven(info.scaleStart, e.scaleStart);
    copyGiven(info.scaleDelta, e.scaleDelta);
    copyGiven(info.zoomDelta, e.zoomDelta);
    applyTiling(e, info);
    copyGiven(info.windowDelta, e.windowDelta);
    copyGiven(info.alpha[0], e.alphaSource);
    copyGiven(info.alpha[1], e.alphaDest);
    copyGiven(info.transMode, e.trans);
    copyGiven(info.layerNo, e.layerNo);
    copyGiven(info.positionLink, e.positionLink);
    copyGiven(info.yScaleStart, e.yScaleStart);
    copyGiven(info.yScaleDelta, e.yScaleDelta);
    copyGiven(info.sinX[0], e.sinAmplitude.x);
    copyGiven(info.sinX[1], e.sinPeriod.x);
    copyGiven(info.sinX[2], e.sinPhase.x);
    copyGiven(info.sinY[0], e.sinAmplitude.y);
    copyGiven(info.sinY[1], e.sinPeriod.y);
    copyGiven(info.sinY[2], e.sinPhase.y);
    applyPicture(def, e, info);
    if (given(info.mask))
        e.mask = info.mask != 0;
}

} // namespace Engine

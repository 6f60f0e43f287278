// The graphics system's floor shadows and reflections.
#include "mgraphicssystem.h"

#include "engine/gameplay/animation/manimationstate.h"
#include "engine/platform/msprites.h"

namespace Engine {

// Draws an object's reflection and floor shadow by reusing its sprite with altered packets. The
// form that takes an animation state fills the stage's values through s_stageShadow, looks up the
// current sprite and passes both to the other form. That one draws the reflection first and the
// shadow over it. The object's palette effect must be set before the call, since both draws use
// it, and it is cleared on return.
bool (*MGraphicsSystem::s_stageShadow)(ShadowInfo& shadow) = nullptr;

void MGraphicsSystem::drawShadow(const MAnimationState* anim, const MRenderPacket& parent, float height,
                                 float floorOffset, MPointF scale)
{
    ShadowInfo shadow;
    const MSprite* sprite = nullptr;
    if (anim && anim->sprites && anim->sprites->m_sprites && anim->spriteIndex >= 0
        && unsigned(anim->spriteIndex) < anim->sprites->m_sprites->capacity() && s_stageShadow && s_stageShadow(shadow))
        sprite = anim->sprites->m_sprites->itemAt(anim->spriteIndex);
    const MPalette* palette = sprite ? anim->sprites->remappedPalette(sprite->m_palette) : nullptr;
    // Without a sprite the shadow form draws nothing and only resets the effects.
    drawShadow(sprite, palette, anim ? anim->packet : MRenderPacket(), parent, height, floorOffset, scale, shadow);
}

void MGraphicsSystem::drawShadow(const MSprite* sprite, const MPalette* palette, const MRenderPacket& frame,
                                 const MRenderPacket& parent, float height, float floorOffset, MPointF scale,
                                 const ShadowInfo& shadow)
{
    if (sprite && shadow.enabled) {
        MRenderPacket local = frame;
        // The factor goes between the two combining steps, so that it acts on the frame's own
        // offset and not on the parent's position.
        local.combineFlipAndScaleOnPos(parent);
        local.posX *= scale.x;
        local.posY *= scale.y;
        local.combine(parent);
        const float ground = shadow.groundLine + floorOffset;
        const float lift = ground - local.posY;

        if (shadow.reflectionIntensity > 0) {
            MRenderPacket reflection = local;
            // Mirrors the position about the ground line: ground 200 and posY 150 give lift 50 and
            // a reflection at 251.
            reflection.posY = ground + lift + 1;
            reflection.flip |= 2;
            reflection.trans = 1;
            reflection.srcAlpha = float(shadow.reflectionIntensity) / 256.0f;
            reflection.dstAlpha = 1 - float(shadow.reflectionIntensity) / 256.0f;
            reflection.flags |= MRenderPacket::Flip | MRenderPacket::Blend;
            if (local.trans == 1) {
                reflection.srcAlpha *= local.srcAlpha;
                reflection.dstAlpha *= local.dstAlpha;
            }
            drawSprite(sprite, palette, reflection);
        }

        // The weight of what lies behind the shadow: intensity 128 with dstAlpha 0 gives 0.5,
        // while dstAlpha 1 gives 1 and so no shadow.
        float k = 1 - (1 - local.dstAlpha) * float(shadow.intensity) / 256.0f;
        bool cast = true;
        if (shadow.fadeStart < shadow.fadeEnd) {
            // Heights are negative above the ground, so fadeStart is the upper limit: from -100 to
            // -50, a height of -75 halves the strength and turns k 0.5 into 0.75.
            if (height <= float(shadow.fadeStart))
                cast = false;
            else if (height < float(shadow.fadeEnd))
                k = 1 - (1 - k) * (height - float(shadow.fadeStart)) / float(shadow.fadeEnd - shadow.fadeStart);
        }
        if (cast && k < 1) {
            MRenderPacket floor = local;
            const float sv = (local.outerFlip & 2) ? -1.0f : 1.0f;
            const float sh = (local.outerFlip & 1) ? -1.0f : 1.0f;
            floor.posX -= sv * shadow.xshear * lift;
            floor.posY = ground + lift * shadow.yscale;
            floor.outerScaleY = -(shadow.yscale * local.outerScaleY);
            floor.shearX = sh * shadow.xshear;
            floor.trans = 1;
            floor.srcAlpha = 1 - k;
            floor.dstAlpha = k;
            floor.flags |= MRenderPacket::Blend;
            // The object's adds stay; its multipliers become the shadow colour.
            MPalFXInfo colour = m_userPalFX ? *m_userPalFX : MPalFXInfo();
            colour.resetMul(mRed(shadow.color), mGreen(shadow.color), mBlue(shadow.color));
            setPaletteFX(&colour);
            drawSprite(sprite, palette, floor);
        }
    }
    // Runs even when nothing was drawn, and drops the pointer to the tint, whose lifetime ended
    // with the block above.
    m_userPalFX = nullptr;
    m_drawPalFX = m_palFX;
}

} // namespace Engine

/*
 * Positions an explod and draws it as text, sprite or animation. Drawing follows one path:
 * beginDraw swaps the global palette effect and remap table, renderPacket turns the stored
 * coordinates into screen values, the content is drawn, and the saved globals are put back. draw
 * also sets a clip window around this, while drawShadow does not. Position, velocity, acceleration
 * and scale are worked on in one set of fields, and refreshMirrors must follow a change to them so
 * that the float copies agree.
 */
#include "engine/gameplay/explod/mexplod.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/msprites.h"

#include <cmath>

namespace Engine {

namespace {

const MStageView& view()
{
    // Used while no game system exists; static, so the returned reference stays valid.
    static const MStageView identity;
    return g_system ? g_system->currentStageView() : identity;
}

int scaledEdge(int v, double a)
{
    return int(std::floor(v * a + 0.5));
}

// Bottom and top edges stay inside the scaled pixel rows.
int scaledLowEdge(int v, double a)
{
    // Scales the far side of the pixel row: row 239 at factor 2 gives floor(479.5) = 479, the last
    // of 480 rows, where plain scaling would stop at 478.
    return a > 1 ? int(std::floor((v + 1) * a - 0.5)) : scaledEdge(v, a);
}

// Components of 255 and more, and negative ones, draw as 255.
unsigned colorByte(int v)
{
    return v >= 0 && v < 255 ? unsigned(v) : 255u;
}

} // namespace

// Sets only the fields listed here and leaves the others as they are; deactivate is the full
// reset.
void MExplod::activate()
{
    active = true;
    for (int axis = 0; axis < 3; ++axis)
        pos[axis] = vel[axis] = accel[axis] = 0;
    scale[0] = scale[1] = 1;
    fightFxScale = 1.0f;
    ignoreHitPause = true;
    // The animation object is reused, so its links to the previous animations and sprites are cut.
    if (animation) {
        animation->animations = nullptr;
        animation->sprites = nullptr;
        animation->sprPriority = 0;
    }
    trans = -1;
    transSource = 256;
    for (int c = 0; c < 3; ++c)
        textColor[c] = 256;
    // An edge of -1 means not set, and scaleCoords leaves such edges alone.
    for (MWatched<std::int32_t>& edge : window)
        edge = -1;
    refreshMirrors();
}

void MExplod::deactivate()
{
    // The assignment goes through the base type, so it resets the MExplodFields part and leaves
    // members declared in MExplod itself untouched.
    static_cast<MExplodFields&>(*this) = MExplodFields{};
}

void MExplod::refreshMirrors()
{
    // Two axes only: the depth axis has no mirror.
    for (int axis = 0; axis < 2; ++axis) {
        posMirror[axis] = float(pos[axis]);
        velMirror[axis] = float(vel[axis]);
        accelMirror[axis] = float(accel[axis]);
        scaleMirror[axis] = float(scale[axis]);
    }
}

void MExplod::scaleCoords(MPointF factors)
{
    const double a = g_system ? g_system->motifScale : 1.0;
    for (int axis = 0; axis < 3; ++axis) {
        pos[axis] *= a;
        vel[axis] *= a;
        accel[axis] *= a;
        // The start position is rounded to whole units while the live one keeps its fraction: 3 at
        // factor 1.5 becomes 5 here but 4.5 in pos.
        startPos[axis] = float(std::floor(startPos[axis] * a + 0.5));
    }
    // The extra factors apply to the scale alone; positions and speeds follow just the motif
    // scale.
    scale[0] *= factors.x * a;
    scale[1] *= factors.y * a;
    // Unset edges are skipped because scaling would turn -1 into another number, such as -2, and
    // lose the mark.
    for (int edge : {0, 2})
        if (window[edge] != -1)
            window[edge] = scaledEdge(window[edge], a);
    for (int edge : {1, 3})
        if (window[edge] != -1)
            window[edge] = scaledLowEdge(window[edge], a);
    refreshMirrors();
}

void MExplod::renderPacket(MRenderPacket& packet) const
{
    // Stays 1 in screen space, where the stored scale is used unchanged.
    double s = 1;
    if (space == Screen) {
        packet.posX = float(pos[0]);
        packet.posY = float(pos[1]);
    } else {
        const MStageView& v = view();
        s = double(v.zoom) * v.screenScale * v.depthScale(pos[2]);
        // With s = 2, a camera at 40 and a centre of 320, x = 100 lands at (100 - 40) * 2 + 320 =
        // 440. The depth is added to y unscaled, besides its effect on s.
        double x = (pos[0] - v.cameraX) * s + v.centerX;
        double y = v.baseY(v.zoom) + pos[1] * s + pos[2];
        if (v.extraOffsetOn) {
            // Taken off after the zoom and multiplied by the screen scale only, so the offset
            // keeps its size on screen at any zoom.
            x -= v.screenScale * v.extraOffset[0];
            y -= v.screenScale * v.extraOffset[1];
        }
        packet.posX = float(x);
        packet.posY = float(y);
    }
    packet.scaleX = float(scale[0] * s);
    packet.scaleY = float(scale[1] * s);
    // The flip is the outer one, so an animation's own sprite flips stay beneath it.
    packet.outerFlip = flip;
    packet.angleX = float(xAngle);
    packet.angleY = float(yAngle);
    packet.angleZ = float(angle);
    std::uint32_t flags = version11 ? 0x409u : 9u;
    // The flags are added, not or-ed, so OuterFlip and Angles must not be among the bits of the
    // base value.
    if (flip != 0)
        flags += MRenderPacket::OuterFlip;
    if (angle != 0.0 || xAngle != 0 || yAngle != 0)
        flags += MRenderPacket::Angles;
    packet.flags = flags;
    packet.setBlend(trans, static_cast<unsigned short>(transSource), static_cast<unsigned short>(transDest));
}

MExplod::DrawSetup MExplod::beginDraw()
{
    // Captured before anything is changed; each caller must pass it to restore after drawing, or
    // the next thing drawn inherits this palette setup.
    const DrawSetup saved{MGraphicsSystem::m_userPalFX, MSprites::s_remapTable};
    MSprites::s_remapTable = paletteRemap;
    // An effect other than ownPalFX is combined with the user's effect if there is one; otherwise
    // the user's effect is used alone, or a default one. The result is kept in a member because
    // the graphics system receives its address and uses it after this function has returned.
    if (palFX && palFX != &ownPalFX)
        drawPalFX = saved.userPalFX ? palFX->combined(*saved.userPalFX) : *palFX;
    else if (saved.userPalFX)
        drawPalFX = *saved.userPalFX;
    else
        drawPalFX = MPalFXInfo{};
    MGraphicsSystem::setPaletteFX(&drawPalFX);
    return saved;
}

void MExplod::DrawSetup::restore() const
{
    MGraphicsSystem::setPaletteFX(userPalFX);
    MSprites::s_remapTable = remap;
}

void MExplod::drawContent(const MRenderPacket& packet)
{
    switch (type) {
    case Text: {
        // The text mode is global, so it is put back after the call to keep other text unaffected.
        const int savedMode = g_textMode;
        g_textMode = textMode;
        const MColor color = mColor(colorByte(textColor[0]), colorByte(textColor[1]), colorByte(textColor[2]));
        MGraphicsSystem::drawText(packet, font, bank, alignment, color, externalText ? externalText : text);
        g_textMode = savedMode;
        break;
    }
    case Sprite: {
        // Any missing link, from the sprite set to the index, leaves nothing to draw.
        const MSprite* sprite = sprites && sprites->m_sprites ? sprites->m_sprites->itemAt(spriteIndex) : nullptr;
        if (sprite)
            MGraphicsSystem::drawSprite(sprite, sprites->remappedPalette(sprite->m_palette), packet);
        break;
    }
    case Animation:
        if (animation)
            animation->draw(packet, MPointF{1.0f, 1.0f});
        break;
    default:
        break;
    }
}

void MExplod::draw()
{
    // Copied before the window replaces it, and restored only when there was a window.
    const MRect savedClip = MGraphicsSystem::m_clipRect;
    if (windowOn())
        MGraphicsSystem::setClipRect(MRect{window[0], window[1], window[2], window[3]});
    const DrawSetup saved = beginDraw();
    MRenderPacket packet;
    renderPacket(packet);
    drawContent(packet);
    saved.restore();
    if (windowOn())
        MGraphicsSystem::setClipRect(savedClip);
}

void MExplod::drawShadow()
{
    const DrawSetup saved = beginDraw();
    MRenderPacket packet;
    renderPacket(packet);
    // The height above the ground goes in separately as the unscaled pos[1], next to the packet's
    // screen position.
    MGraphicsSystem::drawShadow(animation, packet, float(pos[1]), 0.0f, MPointF{1.0f, 1.0f});
    saved.restore();
}

} // namespace Engine

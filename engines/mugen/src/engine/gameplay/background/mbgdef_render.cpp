// Drawing of the background: layers, windows, tiling and the parallax warp.
#include "mbgdef.h"

#include "engine/gameplay/animation/manimationstate.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/mrenderpacket.h"
#include "engine/platform/msprites.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// A clear-colour component as drawn: 255 beyond the range of a byte.
unsigned clearComponent(int value)
{
    return value < 0 || value >= 255 ? 255u : unsigned(value);
}

float screenWidth()
{
    return float(MGraphicsSystem::m_screenSize.width);
}

// The tiling of one axis: the first position and at most how many copies.
struct TileAxis
{
    float first;
    int copies;
};

// Endless tiling needs at most one copy per pixel of the screen and the copies beside it; the
// caps keep a step too small to move a huge position, or copies marching away from the
// screen, from drawing without end.
int endlessCap(int extent)
{
    // A 320-pixel screen allows 648 copies, and an extent of zero or less still allows 8.
    return 2 * std::max(extent, 0) + 8;
}
constexpr int CountedCap = 1 << 16;

// Returns one copy for 0, endless tiling for 1 and that many copies from the position for larger
// numbers. In the endless case limit is also an output and grows by one step. The step must not be
// 0 there, since fmod would give NaN; renderTiled rules this out before it calls.
TileAxis tileAxis(int tile, float position, float axis, float step, float& limit, int extent)
{
    if (tile == 0)
        return {position, 1};
    if (tile == 1) {
        limit += step;
        // Moves the start back by whole steps to just before the screen edge. With position 100,
        // axis 0 and step 32 the remainder is 4, which becomes -28, and the first copy lies at
        // -60. The copies then run -60, -28, 4 and so on, and still hit 100.
        float m = std::fmod(position - axis, step);
        if (m > 0)
            m -= std::fabs(step);
        return {axis + m - step, endlessCap(extent)};
    }
    return {position, std::min(tile, CountedCap)};
}

} // namespace

void MBGDef::render(int layer)
{
    // Clearing belongs to layer 0, so that layer has to be drawn before the others or it would
    // wipe them. A first component of -1 means no clearing.
    if (layer == 0 && clearColor[0] != -1)
        MGraphicsSystem::clearScreen(
            mColor(clearComponent(clearColor[0]), clearComponent(clearColor[1]), clearComponent(clearColor[2])));
    // The map holds the position of this walk, so nothing called from the loop may start another
    // one on it.
    for (MBG* e = elements->getFirst(); e; e = elements->getNext())
        if (e->layerNo == layer)
            render(e);
}

void MBGDef::render(const MBG* e)
{
    if (!e->enabled || !e->visible)
        return;
    // Horizontal positions count from the middle of the screen and vertical ones from the top, so
    // half is added to x only.
    const float half = screenWidth() * 0.5f;
    const MRect kept = MGraphicsSystem::m_clipRect;
    if (e->windowOn) {
        // The shift is divided by the draw scale because the rectangle is passed on together with
        // that scale: 320 pixels at scale 2 give 80, which is 160 once scaled.
        const float xo = e->absoluteWindow ? 0 : half / e->drawScale.x;
        const MRectF& w = e->screenWindow;
        MGraphicsSystem::setClipRectScaled({w.x1 + xo, w.y1, w.x2 + xo, w.y2}, e->drawScale);
    }
    MRenderPacket packet;
    packet.mask = e->type == MBG::Anim || e->mask;
    packet.posX = e->screenPos.x * e->drawScale.x + half;
    packet.posY = e->screenPos.y * e->drawScale.y;
    packet.scaleX = e->scale.x * e->drawScale.x;
    packet.scaleY = e->scale.y * e->drawScale.y;
    packet.flags = MRenderPacket::Position | MRenderPacket::InnerScale;
    packet.setBlend(e->trans, static_cast<unsigned short>(e->alphaSource), static_cast<unsigned short>(e->alphaDest));
    // Parallax is tested before tiling because its tile.x is only a flag for drawParallax and must
    // not lead to renderTiled.
    if (e->type == MBG::Parallax) {
        packet.scaleY *= e->yScaleFactor;
        drawParallax(e, packet);
    } else if (e->tile.x != 0 || e->tile.y != 0) {
        packet.flipNegativeScale();
        renderTiled(e, packet);
    } else if (e->type != MBG::Dummy) {
        drawPicture(e, packet);
    }
    if (e->windowOn)
        MGraphicsSystem::setClipRect(kept);
}

void MBGDef::drawPicture(const MBG* e, const MRenderPacket& packet) const
{
    // render() already leaves out untiled dummies, but a dummy with a tile value gets here through
    // renderTiled.
    if (e->type == MBG::Dummy)
        return;
    if (e->animState)
        e->animState->draw(packet, {1, 1});
    else if (const MSprite* sprite = sprites->m_sprites->itemAt(e->spriteIndex))
        drawSprite(sprite, packet);
}

void MBGDef::drawSprite(const MSprite* sprite, const MRenderPacket& packet) const
{
    MGraphicsSystem::drawSprite(sprite, sprites->remappedPalette(sprite->m_palette), packet);
}

// Takes the fixed sprite or the current frame of the action, then moves the scale from the inner
// to the outer part of the packet and adds one of three warps: a floor across the screen, a
// picture with given widths, or a plain shear.
void MBGDef::drawParallax(const MBG* e, const MRenderPacket& parent)
{
    const MSprite* sprite = nullptr;
    MRenderPacket p = parent;
    if (e->spriteIndex >= 0) {
        sprite = sprites->m_sprites->itemAt(e->spriteIndex);
    } else if (e->playsAction()) {
        const MAnimationState& state = *e->animState;
        sprite = state.sprites ? state.sprites->m_sprites->itemAt(state.spriteIndex) : nullptr;
        p = state.packet;
        p.combineFlipAndScaleOnPos(parent);
        p.combine(parent);
    }
    if (!sprite)
        return;
    const bool floor = e->widthGiven && e->tile.x != 0;
    // The scale taken out of the packet here comes back below as the outer scale. Outside the
    // floor case only the parent's share is removed, so a scale of the action's frame stays
    // inside.
    MPointF removed = floor ? MPointF{p.scaleX, p.scaleY} : MPointF{parent.scaleX, parent.scaleY};
    if (floor) {
        p.scaleX = 1;
        p.scaleY = 1;
    } else {
        if (removed.x != 0)
            p.scaleX /= removed.x;
        if (removed.y != 0)
            p.scaleY /= removed.y;
    }
    const float W = screenWidth();
    const float half = W * 0.5f;
    const float px = e->drawScale.x * e->screenPos.x;
    const float qx = e->scale.x != 0 ? e->screenPos.x / e->scale.x : 0.0f;
    const float w = float(sprite->m_width);
    const float h = float(sprite->m_height);
    const float ay = float(sprite->m_axis.y + e->parallaxAxisAdjust);
    // A top or bottom width of 0, or a picture without height or width, has no warp: the
    // element is drawn flat.
    const bool flat = e->topWidth == 0 || e->bottomWidth == 0 || h == 0 || w == 0;
    const float r = flat ? 1.0f : e->widthRatio;
    // A copy, because the axis may be changed for this drawing and the sprite in the set is
    // shared.
    MSprite drawn = *sprite;
    if (!flat && floor && removed.x != 0) {
        // The picture is stretched over the whole screen, and the texture repeats to reach the
        // wanted width: a 320 screen with a top width of 160 gives 2. A px of 40 then shifts the
        // texture by 40 * 2 / 320 = 0.25.
        const float top = W / e->topWidth / removed.x;
        p.posX = 0;
        p.outerScaleX = W / w;
        p.outerScaleY = removed.y;
        p.texScaleTop = top;
        p.texScaleBottom = W / e->bottomWidth / removed.x;
        p.texOffsetTop = p.texOffsetBottom = px * top / W;
        drawn.m_axis.x = 0;
    } else if (!flat && e->widthGiven && !floor) {
        // A sprite 200 wide with widths 200 and 400 gives k = 2 and a top scale of 0.5.
        const float k = e->bottomWidth / w;
        p.topAnchor = e->centeredWarp ? 0.5f : float(sprite->m_axis.x) / w;
        p.topScale = e->topWidth / e->bottomWidth;
        // The offset grows with the depth of the axis row: with h 100, ay 50 and r 2 it is 1.5
        // times px, and with the axis on the top row it is px itself.
        p.posX = half + px * (1 + ay * (r - 1) / h);
        p.outerScaleX = removed.x * k;
        p.outerScaleY = removed.y;
        const float s = (p.outerFlip & 1) ? -1.0f : 1.0f;
        p.shearX = s * qx * (r - 1) / h / k;
        if (e->centeredWarp)
            drawn.m_axis.x = sprite->m_width / 2;
    } else {
        // The flat case avoids the division by h, which may be 0 there.
        p.posX = half + (flat ? px : px * (1 + ay * (r - 1) / h));
        p.outerScaleX = removed.x;
        p.outerScaleY = removed.y;
        p.shearX = flat ? 0.0f : qx * (r - 1) / h;
    }
    drawSprite(&drawn, p);
}

void MBGDef::renderTiled(const MBG* e, const MRenderPacket& packet)
{
    if (packet.scaleX == 0 || packet.scaleY == 0)
        return;
    const float stepX = packet.scaleX * (e->spriteSize.x + e->tileSpacing.x);
    const float stepY = packet.scaleY * (e->spriteSize.y + e->tileSpacing.y);
    // A step below one pixel on a tiled axis draws nothing at all. This also keeps a step of 0
    // away from tileAxis.
    if ((e->tile.x != 0 && std::fabs(stepX) < 1) || (e->tile.y != 0 && std::fabs(stepY) < 1))
        return;
    MPointF a;
    if (const MSprite* sprite = e->spriteIndex >= 0 ? sprites->m_sprites->itemAt(e->spriteIndex) : nullptr)
        a = {float(sprite->m_axis.x) * packet.scaleX, float(sprite->m_axis.y) * packet.scaleY};
    // A picture starts its axis distance before its position, so positions up to that much past
    // the right or bottom edge can still be visible.
    MPointF limit{screenWidth() + a.x, float(MGraphicsSystem::m_screenSize.height) + a.y};
    const MSize& screen = MGraphicsSystem::m_screenSize;
    const TileAxis columns = tileAxis(e->tile.x, packet.posX, a.x, stepX, limit.x, screen.width);
    const TileAxis rows = tileAxis(e->tile.y, packet.posY, a.y, stepY, limit.y, screen.height);
    MRenderPacket p = packet;
    p.posY = rows.first;
    // Written as a negated "less than" so that a NaN position also stops here.
    if (!(p.posY < limit.y) || !(columns.first < limit.x))
        return;
    for (int row = 0; row < rows.copies && p.posY < limit.y; ++row) {
        p.posX = columns.first;
        for (int column = 0; column < columns.copies && p.posX < limit.x; ++column) {
            drawPicture(e, p);
            p.posX += stepX;
        }
        p.posY += stepY;
    }
}

} // namespace Engine

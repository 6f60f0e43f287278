/*
 * Darkens the picture over a set number of ticks. After start, update turns the tick count into a
 * darkness from 0 to 1; a palette fade applies it there, while a band fade leaves it for render,
 * which therefore needs update to run first.
 */
#include "engine/gameplay/match/mfade.h"

#include "engine/platform/mgraphicssystem.h"

namespace Engine {

namespace {

void fillBlack(int width, int top, int bottom, int destinationWeight)
{
    if (bottom < top)
        return;
    MGraphicsSystem::fillRectAddAlpha(MRect{0, top, width, bottom}, MColor(0), 256, destinationWeight);
}

} // namespace

void MFade::start(Kind newKind, bool fadeOut, int ticks, int border)
{
    kind = newKind;
    fadingOut = fadeOut;
    length = ticks;
    if (newKind == Band)
        param = border;
    tick = 0;
}

void MFade::reset()
{
    *this = MFade();
}

void MFade::update(bool advance)
{
    if (kind == None)
        return;
    // Checked before the tick advances, so the final amount lasts until the next update; it also
    // keeps a zero length out of the division.
    if (tick >= length || length == 0) {
        reset();
        return;
    }
    if (advance)
        ++tick;
    amount = float(tick) / float(length);
    if (!fadingOut)
        amount = 1 - amount;
    if (kind != Palette)
        return;
    const unsigned m = unsigned(int((1.0 - amount) * 256));
    MGraphicsSystem::m_palFX.mul(m, m, m);
    if (MGraphicsSystem::m_userPalFX)
        MGraphicsSystem::m_drawPalFX = MGraphicsSystem::m_palFX.combined(*MGraphicsSystem::m_userPalFX);
    else
        MGraphicsSystem::m_drawPalFX = MGraphicsSystem::m_palFX;
}

void MFade::render() const
{
    const int w = MGraphicsSystem::m_screenSize.width;
    const int h = MGraphicsSystem::m_screenSize.height;
    // With height 240 and border 30, c runs from -30, border out of view, to 120, where the bands
    // meet.
    const int c = int((h / 2 + param) * amount - param);
    fillBlack(w, 0, c, 0);
    fillBlack(w, h - c, h, 0);
    if (length <= 0)
        return;
    const int b = param / length;
    const int s = 256 / length;
    for (int i = 0; i < length; ++i) {
        fillBlack(w, c + i * b, c + i * b + b - 1, i * s);
        fillBlack(w, h - c - (i + 1) * b, h - c - i * b - 1, i * s);
    }
}

} // namespace Engine

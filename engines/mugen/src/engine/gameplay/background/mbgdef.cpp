/*
 * Animates and places the elements of a background. tick() lets the controllers change the
 * elements, then advances animations, sine clocks and controller-driven positions; update() turns
 * that state and the camera into screen positions, scales and windows without advancing any clock.
 * reset() rewinds the clocks and restarts the actions. These methods walk the element map without
 * checking that it exists, so it must be set before they are called.
 */
#include "mbgdef.h"

#include "engine/gameplay/animation/manimations.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/platform/msprites.h"

#include <cmath>

namespace Engine {

namespace {

constexpr float TwoPi = 6.28318530718f;

// The sine offset of one axis at its time.
float sineOffset(float amplitude, float period, float phase, float time)
{
    // A zero period means no wave and avoids the division. Amplitude 10, period 60, phase 0 and
    // time 15 give a quarter turn, so 10.
    return period != 0 ? amplitude * std::sin(TwoPi * (time + phase) / period) : 0.0f;
}

} // namespace

// Members are destroyed in reverse order of declaration, which would free the owned sets before
// the elements; hence the explicit reset.
MBGDef::~MBGDef()
{
    // The elements go before the sets their animation states play from.
    elements.reset();
}

void MBGDef::setScale(MPointF scale)
{
    for (MBG* element = elements->getFirst(); element; element = elements->getNext())
        element->drawScale = scale;
}

void MBGDef::update(MPointF cameraPosition, MPointF offset, float zoomFactor, MPointF centre)
{
    camera = cameraPosition;
    zoomCenter = centre;
    zoom = zoomFactor;
    MPointF link;
    const float t = float(time.value());
    for (MBG* e = elements->getFirst(); e; e = elements->getNext()) {
        // Blends between no zoom and full zoom: zoom 1.5 with zoomDelta 0.5 gives 1.25, and
        // zoomDelta 0 keeps 1.
        const float zf = e->zoomDelta * (zoom - 1) + 1;
        const float sx = sineOffset(e->sinAmplitude.x, e->sinPeriod.x, e->sinPhase.x, e->sinTimeX);
        const float sy = sineOffset(e->sinAmplitude.y, e->sinPeriod.y, e->sinPhase.y, e->sinTimeY);
        MPointF pos;
        // A linked element takes camera and velocity motion from the link alone; its own delta and
        // velocity are not used. The link leaves out the leader's positionX and positionY, so
        // controllers that move the leader do not move its followers.
        if (e->positionLink) {
            pos = {e->start.x + e->positionX + sx + link.x, e->start.y + e->positionY + sy + link.y};
        } else {
            // Velocity motion is computed from the clock, not accumulated. Start 20, velocity 2, t
            // 10, delta 0.5 and camera 100 give 20 + 20 - 50 = -10.
            link = {t * e->velocity.x - e->delta.x * camera.x + sx + e->start.x,
                    t * e->velocity.y - e->delta.y * camera.y + sy + e->start.y};
            pos = {link.x + e->positionX, link.y + e->positionY};
        }
        // Zooms about the centre, then adds the unzoomed offset: position 200, centre 160 and
        // factor 1.25 give 210 before the offset.
        e->screenPos = {(pos.x - centre.x) * zf + centre.x + offset.x, (pos.y - centre.y) * zf + centre.y + offset.y};
        if (e->windowOn) {
            const float wx = e->windowDelta.x * camera.x;
            const float wy = e->windowDelta.y * camera.y;
            // The same zoom as for the position, so the window stays in step with its element;
            // only the camera shift has its own factor.
            auto place = [&](float value, float shift, float c, float o) { return (value - shift - c) * zf + o + c; };
            e->screenWindow = {place(float(e->window.x1), wx, centre.x, offset.x),
                               place(float(e->window.y1), wy, centre.y, offset.y),
                               place(float(e->window.x2), wx, centre.x, offset.x),
                               place(float(e->window.y2), wy, centre.y, offset.y)};
        }
        // Uses the position before zoom and offset, so neither feeds back into the scale change.
        e->scale = {(e->scaleStart.x - pos.x * e->scaleDelta.x) * zf, (e->scaleStart.y - pos.y * e->scaleDelta.y) * zf};
        if (e->type == MBG::Parallax) {
            // With yScaleStart 2 and yScaleDelta 0.01, camera y 0 gives 0.5 and camera y 100 gives
            // 1. From 200 on the divisor is no longer positive, and the factor falls back to 1.
            const float d = e->yScaleStart - e->yScaleDelta * camera.y;
            e->yScaleFactor = d <= 0 ? 1.0f : 1.0f / d;
        }
    }
}

void MBGDef::tick()
{
    // Returns before the controllers and the clock, so positions, sine times and controller clocks
    // stand still while animations play.
    if (motionHeld) {
        for (MBG* e = elements->getFirst(); e; e = elements->getNext())
            if (e->enabled && e->playsAction())
                e->animState->tick();
        return;
    }
    copyClearColor();
    // Before the element loop, so a velocity set by a controller already moves its element in this
    // tick.
    executeControllers();
    for (MBG* e = elements->getFirst(); e; e = elements->getNext()) {
        if (e->enabled) {
            if (e->playsAction())
                e->animState->tick();
            if (e->sinPeriod.x != 0)
                e->sinTimeX = e->sinTimeX + 1;
            if (e->sinPeriod.y != 0)
                e->sinTimeY = e->sinTimeY + 1;
        }
        // Outside the enabled test: a disabled element stops its animation and sine clocks but
        // keeps drifting.
        e->positionX = e->positionX + e->ctrlVelocity.x;
        e->positionY = e->positionY + e->ctrlVelocity.y;
        e->totalVelocityX = e->velocity.x + e->ctrlVelocity.x;
        e->totalVelocityY = e->velocity.y + e->ctrlVelocity.y;
    }
    time = time + 1;
}

void MBGDef::executeControllers()
{
    for (MBGCtrl& c : controllers) {
        const int now = c.time;
        // Both ends of the window are included; a start time of -1 keeps it open whatever the
        // clock says.
        const bool inWindow = (c.startTime <= now && now <= c.endTime) || c.startTime == -1;
        if (inWindow && c.script.allows(c)) {
            // Evaluated once, so the matching elements all receive the same values.
            if (c.type == MBGCtrl::ModifyBG)
                c.script.evaluate(c);
            // getNext() takes no position, so nothing called in this loop may start another walk
            // over the same elements.
            for (MBG* e = elements->getFirst(); e; e = elements->getNext())
                if (c.actsOn(e->id))
                    applyController(c, *e);
        }
        // The clock runs even when the window or the triggers hold the controller back. With
        // loopTime 60 it counts 0 to 59 and then restarts; counting up from 0, it does not meet
        // -1.
        c.time = c.time + 1;
        if (c.time == c.loopTime)
            c.time = 0;
    }
}

void MBGDef::applyController(MBGCtrl& c, MBG& e)
{
    const float x = c.values[0];
    const float y = c.values[1];
    switch (c.type) {
    case MBGCtrl::Visible:
        e.visible = c.value != 0;
        break;
    case MBGCtrl::Enable:
        e.enabled = c.value != 0;
        break;
    case MBGCtrl::PosSet:
        // An axis that was not given keeps its current value; the same holds for the other
        // position and velocity kinds.
        if (MBGCtrl::isGiven(x))
            e.positionX = x;
        if (MBGCtrl::isGiven(y))
            e.positionY = y;
        break;
    case MBGCtrl::VelSet:
        if (MBGCtrl::isGiven(x))
            e.ctrlVelocity.x = x;
        if (MBGCtrl::isGiven(y))
            e.ctrlVelocity.y = y;
        break;
    case MBGCtrl::PosAdd:
        if (MBGCtrl::isGiven(x))
            e.positionX = e.positionX + x;
        if (MBGCtrl::isGiven(y))
            e.positionY = e.positionY + y;
        break;
    case MBGCtrl::VelAdd:
        if (MBGCtrl::isGiven(x))
            e.ctrlVelocity.x += x;
        if (MBGCtrl::isGiven(y))
            e.ctrlVelocity.y += y;
        break;
    case MBGCtrl::Anim:
        // Restarts the action even if it is already playing. The element's actionNo is left alone,
        // so reset() returns to the action stored there.
        if (e.animState)
            e.animState->change(c.value, false);
        break;
    case MBGCtrl::SinX:
        e.sinAmplitude.x = c.values[0];
        e.sinPeriod.x = c.values[1];
        e.sinPhase.x = c.values[2];
        break;
    case MBGCtrl::SinY:
        e.sinAmplitude.y = c.values[0];
        e.sinPeriod.y = c.values[1];
        e.sinPhase.y = c.values[2];
        break;
    case MBGCtrl::ModifyBG:
        c.script.apply(*this, e);
        break;
    default:
        break;
    }
}

void MBGDef::reset()
{
    time = 0;
    motionHeld = false;
    copyClearColor();
    for (MBGCtrl& c : controllers)
        c.time = 0;
    for (MBG* e = elements->getFirst(); e; e = elements->getNext()) {
        if (e->playsAction())
            e->animState->change(e->actionNo, false);
        e->enabled = true;
        e->visible = true;
        e->positionX = 0;
        e->positionY = 0;
        e->sinTimeX = 0;
        e->sinTimeY = 0;
        e->ctrlVelocity = {};
    }
}

void MBGDef::copyClearColor()
{
    // The base colour stays untouched in bgClearColor, so a change made to clearColor lasts only
    // until the next copy.
    for (int i = 0; i < 3; ++i)
        clearColor[i] = bgClearColor[i];
}

} // namespace Engine

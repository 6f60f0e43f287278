/*
 * Keeps the fight view as a left and a right edge in game pixels and derives the camera's x and
 * zoom from them. A step in follow collects the outermost players, picks a target height and
 * target edges, moves the view, and then recomputes the stage cut. reset has to come first,
 * because each step starts from the targets and edges left by the one before. updateZoom lays a
 * requested close-up over that view, and the two conversions read the resulting position, zoom and
 * cut.
 */
#include "engine/gameplay/stage/mcamera.h"

#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/gameplay/stage/mstage.h"
#include "engine/support/saturated.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// Game pixels per stage unit: a 640 wide screen over a 320 wide stage gives 2. The stage's width
// must not be zero; a loaded stage has at least 1.
double stageScale(const MStage& stage, const MScreenSize& screen)
{
    return screen.width / stage.localWidth;
}

float sign(float v)
{
    return float((v > 0) - (v < 0));
}

// Moves value by step toward target without passing it.
float stepToward(float value, float step, float target)
{
    const float moved = value + step;
    // Clamps only on the side the step heads for: 10 with step 3 and target 12 gives 12. A zero
    // step leaves the value as it is.
    if ((step > 0 && moved > target) || (step < 0 && moved < target))
        return target;
    return moved;
}

} // namespace

// The outermost players of one step. One player may fill all four places, and the pointers are
// used only while follow runs.
struct MCamera::Extremes
{
    const MPlayer* left = nullptr;
    const MPlayer* right = nullptr;
    const MPlayer* high = nullptr;
    const MPlayer* low = nullptr;
    float leftEdge = 0;
    float rightEdge = 0;

    // False when no active player lets the camera follow on x, or none on y; follow then picks no
    // new targets.
    bool complete() const { return left && right && high && low; }

    void take(const MPlayer& p, const MScreenSize& screen)
    {
        const double kp = p.localScale();
        // The front of a player facing left (-1) is on the left, so front and back widths swap
        // with the facing.
        const int leftWidth = p.facing == -1 ? p.edgeFront : p.edgeBack;
        const int rightWidth = p.facing == 1 ? p.edgeFront : p.edgeBack;
        if (p.cameraFollowX) {
            // Widths are in the player's own units, scaled and rounded to whole pixels: at x 100,
            // a back width of 15 and scale 2 put the left edge at 70.
            const float l = float(p.pos.x - std::floor(leftWidth * kp + 0.5));
            const float r = float(p.pos.x + std::floor(rightWidth * kp + 0.5));
            // The comparison is strict, so on a tie the player in the lower slot stays.
            if (!left || l < leftEdge) {
                left = &p;
                leftEdge = l;
            }
            if (!right || r > rightEdge) {
                right = &p;
                rightEdge = r;
            }
        }
        if (p.cameraFollowY) {
            // Y grows downward, so the highest player has the smallest y.
            if (!high || p.pos.y < high->pos.y)
                high = &p;
            if (!low || p.pos.y > low->pos.y)
                low = &p;
        }
    }
};

// View widths at the furthest and nearest zoom, and the outermost positions the view's edges may
// take. targetVertically may raise minWidth before the horizontal targets are chosen.
struct MCamera::Limits
{
    float maxWidth;
    float minWidth;
    float minLeft;
    float maxRight;
};

void MCamera::reset(const MStage& stage, const MScreenSize& screen)
{
    // A start zoom of zero or less counts as 1, which also keeps the division below valid.
    zoom = stage.startZoom > 0 ? stage.startZoom : 1;
    cameraX = float(stage.startX);
    cameraY = float(stage.startY);
    targetY = float(stage.startY);
    const float half = float(screen.width / zoom * 0.5);
    viewLeft = targetLeft = cameraX - half;
    viewRight = targetRight = cameraX + half;
    shakeOffset = 0;
    // Needs shakeOffset cleared first, since the cut adds it into screenOffsetY.
    calculateCut(stage, screen);
    appliedZoom = 1;
    zoomLeft = viewLeft;
    zoomRight = viewRight;
    zoomOffset = MPointF{};
}

void MCamera::follow(const MStage& stage, const MPlayerList& players, const MScreenSize& screen, int roundTicks,
                     int roundState)
{
    if (roundTicks <= 1) {
        calculateCut(stage, screen);
        return;
    }
    const double k = stageScale(stage, screen);
    Extremes e;
    for (int slot = players.first; slot <= players.last; ++slot) {
        const MPlayer* p = players.at(slot);
        if (p && p->active)
            e.take(*p, screen);
    }
    Limits l{float(screen.width / stage.zoomOut), float(screen.width / stage.zoomIn), 0, 0};
    // The stage bounds limit the camera's centre, so half the widest view is added for the edge:
    // bound -75 at scale 2 with a 640 wide view gives -150 - 320 = -470.
    l.minLeft = float(stage.boundLeft * k - l.maxWidth / 2);
    l.maxRight = float(stage.boundRight * k + l.maxWidth / 2);
    // Kept because targetVertically overwrites targetY, while the blend further down needs the old
    // value.
    const float earlierTargetY = targetY;
    float ty = targetY;
    float stepL = 0;
    float stepR = 0;
    if (e.complete()) {
        double reference = 0;
        const float tension = float(stage.tension * k);
        targetVertically(stage, e, screen, k, l, ty, reference);
        targetHorizontally(e, l, tension);
        // Has to follow targetHorizontally: the new target width gives the zoom that turns the
        // ground's screen offset into stage distance. The width test keeps the divisor positive.
        if (stage.verticalFollow < 0 && targetLeft < targetRight) {
            ty = float(reference - stage.tensionHigh * k
                       + (groundY - screenOffsetY * k) / (screen.width / (targetRight - targetLeft)));
            targetY = ty;
        }
        // A step is a constant part plus a twentieth of the distance: on a 640 wide screen, an
        // edge 100 short of its target gets 0.2 + 5 = 5.2.
        const float unit = float(0.1 * screen.width / 320);
        stepL = sign(targetLeft - viewLeft) * unit + 0.05f * (targetLeft - viewLeft);
        stepR = sign(targetRight - viewRight) * unit + 0.05f * (targetRight - viewRight);
        const float leftVel = float(e.left->vel.x);
        // When the leftmost player is inside the tension margin and moves left faster than the
        // step, the step takes the player's velocity. A right edge also moving left gets at least
        // that speed.
        if (stepL < 0 && leftVel < stepL && e.leftEdge - viewLeft - tension < 0) {
            stepL = leftVel;
            if (stepR < 0)
                stepR = std::min(leftVel, stepR);
        }
        const float rightVel = float(e.right->vel.x);
        if (stepR > 0 && rightVel > stepR && viewRight - e.rightEdge - tension < 0) {
            stepR = rightVel;
            if (stepL > 0)
                stepL = std::max(rightVel, stepL);
        }
    }
    // Outside round state 0, a change of more than 1 is blended: from 0 to 100 the target becomes
    // 15. Smaller changes are taken whole.
    if (roundState != 0 && stage.verticalFollow >= 0 && std::fabs(ty - earlierTargetY) > 1)
        targetY = 0.15f * ty + 0.85f * earlierTargetY;
    moveEdges(stepL, stepR, roundTicks, l);
    moveVertically(stage, screen, k);
    cameraX = (viewLeft + viewRight) / 2;
    // The zoom follows from the view's width; an empty view keeps the last zoom.
    if (viewRight > viewLeft)
        zoom = float(screen.width / (viewRight - viewLeft));
    calculateCut(stage, screen);
}

void MCamera::targetVertically(const MStage& stage, const Extremes& e, const MScreenSize& screen, double k, Limits& l,
                               float& ty, double& reference)
{
    const double hy = e.high->pos.y;
    const double tH = stage.tensionHigh * k;
    // Negative verticalFollow selects the mode that zooms out to hold both the highest and the
    // lowest player. The height they need becomes a width at the screen's proportions: 960 needed
    // on a 640x480 screen gives z 0.5 and width 1280. That width, capped at maxWidth, becomes the
    // new minWidth.
    if (stage.verticalFollow < 0) {
        const double ly = e.low->pos.y;
        const double span = ly - stage.tensionLow * k;
        if (span > hy - tH) {
            const double z = screen.height / (span - (hy - tH));
            if (z > 0) {
                double needed = screen.width / z;
                if (needed < l.minWidth) {
                    targetY = ty = 0;
                    needed = l.minWidth;
                }
                l.minWidth = float(std::min(double(l.maxWidth), needed));
            }
        }
        reference = ly;
        return;
    }
    // With the highest player at -100, floorTension 20, scale 1 and follow 0.2, the target is -16.
    targetY = ty = float((stage.floorTension * k + hy) * stage.verticalFollow);
    reference = hy;
}

void MCamera::targetHorizontally(const Extremes& e, const Limits& l, float T)
{
    const float left = e.leftEdge;
    const float right = e.rightEdge;
    float B = targetLeft;
    float C = targetRight;
    // Targets narrower than the smallest view are first widened around their centre.
    if (C - B < l.minWidth) {
        const float centre = (B + C) / 2;
        B = centre - l.minWidth / 2;
        C = centre + l.minWidth / 2;
    }
    float G;
    // Room for both players plus the tension margin on each side. Edges 100 and 500 with tension
    // 50 need 500; if the limits allow that width, the view becomes 50 to 550.
    const float need = right - left + 2 * T;
    if (need >= l.minWidth) {
        if (need > l.maxWidth) {
            G = (left + right) / 2 - l.maxWidth / 2;
            C = (left + right) / 2 + l.maxWidth / 2;
        } else {
            G = left - T;
            C = right + T;
        }
    } else {
        if (C - B > l.minWidth) {
            const float centre = (B + C) / 2;
            B = centre - l.minWidth / 2;
            C = centre + l.minWidth / 2;
        }
        // The players fit in the smallest view, so an edge moves outward only when a player enters
        // its margin.
        G = std::min(B, left - T);
        C = std::max(C, right + T);
    }
    // Past the left limit, the right edge takes over the smaller of the lost width and what the
    // right player still needs, but enough to keep minWidth. With limit -470, right edge 140 and
    // minWidth 640, the edge goes to 170.
    if (G < l.minLeft) {
        float s = (right + T < C + (l.minLeft - G)) ? right + T - C : l.minLeft - G;
        if (s + C - l.minLeft < l.minWidth)
            s = l.minWidth - (C - l.minLeft);
        C = std::min(s > 0 ? C + s : C, l.maxRight);
        G = l.minLeft;
    }
    // The mirror case at the right limit; the left edge gives way but stops at minLeft.
    if (C > l.maxRight) {
        const float excess = C - l.maxRight;
        float s = (G - excess < left - T) ? G - left + T : excess;
        if (l.maxRight - (G - s) < l.minWidth)
            s = l.minWidth - (l.maxRight - G);
        G = std::max(s > 0 ? G - s : G, l.minLeft);
        C = l.maxRight;
    }
    // An empty or reversed result is dropped and the previous targets stay.
    if (G < C) {
        targetLeft = G;
        targetRight = C;
    }
}

void MCamera::moveEdges(float stepL, float stepR, int roundTicks, const Limits& l)
{
    viewLeft = stepToward(viewLeft, stepL, targetLeft);
    viewRight = stepToward(viewRight, stepR, targetRight);
    // The first step that moves the camera starts the round directly on the targets.
    if (roundTicks == 2) {
        viewLeft = targetLeft;
        viewRight = targetRight;
    }
    if (std::fabs(viewLeft - targetLeft) > stepL)
        viewLeft = targetLeft;
    if (std::fabs(viewRight - targetRight) > stepR)
        viewRight = targetRight;
    // A view that is too wide keeps the edge that has not passed its target on the right, or else
    // the left one, and pulls in the other.
    if (viewRight - viewLeft > l.maxWidth) {
        if (viewRight <= targetRight)
            viewLeft = viewRight - l.maxWidth;
        else if (viewLeft >= targetLeft)
            viewRight = viewLeft + l.maxWidth;
    }
    // Applied last, so the stage limits override the choices above.
    viewLeft = std::max(viewLeft, l.minLeft);
    viewRight = std::min(viewRight, l.maxRight);
}

void MCamera::moveVertically(const MStage& stage, const MScreenSize& screen, double k)
{
    const float ty = targetY;
    float y = cameraY;
    if (stage.verticalFollow < 0) {
        const float E = float(screen.width * 5 / 320);
        const bool near = std::fabs(ty - y) < E;
        const float P = near ? y : ty;
        const float Q = near ? ty : y;
        // For a distant target this covers half the gap plus half of E: with E 5, going from 0 to
        // 100 lands on 52.5. A result within 1 of P becomes P.
        const float Rv = 0.5f * P + 0.5f * (Q + E * sign(P - Q));
        y = std::fabs(P - Rv) < 1 ? P : Rv;
    } else {
        // Moves by a fixed J plus a share of the rest: from 100 toward 0 with J 0.5 and follow
        // 0.2, y becomes 99.5 and then 97.51. Within J of the target, or beyond it, y settles on
        // it.
        const float J = float(screen.centerX / 320);
        if (y > ty) {
            y -= J;
            if (y > ty + J)
                y += (y - ty) * stage.verticalFollow / -10;
            if (y < ty + J)
                y = ty;
        }
        if (y < ty) {
            y += J;
            if (y < ty - J)
                y += (ty - y) * stage.verticalFollow / 10;
            if (y > ty - J)
                y = ty;
        }
    }
    cameraY = std::clamp(y, float(stage.boundHigh * k), float(stage.boundLow * k));
}

void MCamera::calculateCut(const MStage& stage, const MScreenSize& screen)
{
    const double k = stageScale(stage, screen);
    // In 64 bits: the stage's cut and overdraw values may lie anywhere in the int range.
    const std::int64_t a = std::int64_t(stage.localHeight) - std::int64_t(std::floor(screen.height / k + 0.5));
    std::int64_t top;
    std::int64_t bottom;
    // Rows to hide are shared in the ratio cutHigh to cutLow, but the bottom loses at most cutLow.
    // With 60 rows, cutHigh 0 and cutLow 38, the bottom gives 38 and the top 22. If the sum is not
    // positive, the top gives them all.
    if (a >= 0) {
        const std::int64_t sum = std::int64_t(stage.cutHigh) + stage.cutLow;
        top = sum > 0 ? a * stage.cutHigh / sum : a;
        bottom = a - top;
        if (bottom > stage.cutLow) {
            bottom = stage.cutLow;
            top = a - stage.cutLow;
        }
    } else {
        // The stage is shorter than the screen, so the cuts turn negative. At -20 each side gets
        // -10; with overdrawLow 5 the bottom stops at -5 and the top takes -15.
        top = a / 2;
        bottom = a - top;
        if (-bottom > stage.overdrawLow) {
            bottom = -std::int64_t(stage.overdrawLow);
            top = a + stage.overdrawLow;
        }
    }
    cutTop = saturated(top);
    cutBottom = saturated(bottom);
    // Stays in stage units; users multiply it by the stage scale.
    screenOffsetY = saturated(top + shakeOffset);
}

void MCamera::updateZoom(const MZoomRequest& request)
{
    // Without a request the zoom window tracks the view, so the next request eases from there.
    if (!request.active) {
        appliedZoom = 1;
        zoomLeft = viewLeft;
        zoomRight = viewRight;
        zoomOffset = MPointF{};
        return;
    }
    const float scale = request.scale > 0 ? request.scale : 1;
    const float cx = request.pos.x * scale + cameraX;
    const float half = (viewRight - viewLeft) / scale / 2;
    float L = cx - half;
    float R = cx + half;
    // Shifts the window back inside the view at full width; a window wider than the view ends up
    // equal to it.
    if (L < viewLeft) {
        R += viewLeft - L;
        L = viewLeft;
    }
    if (R > viewRight) {
        L = std::max(viewLeft, L - (R - viewRight));
        R = viewRight;
    }
    const float f = request.lag;
    // Lag is the share of the old value that is kept: 0 jumps to the target, and 0.9 goes from 0
    // to 10 for a target of 100. Within 1 it settles.
    const auto ease = [f](float target, float current) {
        const float eased = target * (1 - f) + current * f;
        return std::fabs(eased - target) <= 1 ? target : eased;
    };
    zoomLeft = ease(L, zoomLeft);
    zoomRight = ease(R, zoomRight);
    zoomOffset.x = (zoomLeft + zoomRight) / 2;
    zoomOffset.y = ease(request.pos.y, zoomOffset.y);
}

// X is measured from the camera at the screen's centre, y from the ground line: with centre 160,
// camera 20 and scale 1, x 30 lands on 170.
void MCamera::stageToScreen(const MStage& stage, const MScreenSize& screen, MPointF& p) const
{
    const float s = zoom * appliedZoom;
    const double k = stageScale(stage, screen);
    p.x = float(screen.centerX + (p.x - cameraX) * s);
    p.y = float(groundY + s * p.y - (zoom * cameraY + screenOffsetY * k));
}

// The exact inverse of stageToScreen; a zero scale leaves the point untouched.
void MCamera::screenToStage(const MStage& stage, const MScreenSize& screen, MPointF& p) const
{
    const float s = zoom * appliedZoom;
    if (s == 0)
        return;
    const double k = stageScale(stage, screen);
    p.x = float(cameraX + (p.x - screen.centerX) / s);
    p.y = float((p.y - (groundY - (zoom * cameraY + screenOffsetY * k))) / s);
}

} // namespace Engine

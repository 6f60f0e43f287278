#pragma once

#include "mugenglobal.h"

#include "engine/platform/mgeometry.h"

namespace Engine {

class MAnimations;
class MPlayer;
struct MBG;

// What the state language's triggers read from the round logic, the teams, the stage and its
// camera, the effect pools and the state machine. A reading gives false, leaving its outputs
// alone, where the record that keeps the value does not exist (no match runs): the trigger
// then gives no value.
struct MTriggerReadings
{
    // The round number; the winning side of the round (0 none) and its result kind (0 none,
    // 1 KO, 3 time over).
    static bool roundNumber(int& number);
    static bool roundResult(int& winnerSide, int& kind);
    // Non-zero once a side has won the match.
    static bool matchWinner(int& side);
    static bool teamRecord(int side, int& mode, int& members);
    // True when no active player of the side has life below its maximum.
    static bool sideHasFullLife(int side, bool& full);

    static bool camera(float& x, float& y, float& zoom);
    static bool cameraOriginX(float& x);
    static bool stageCoordinateWidth(double& width);
    static bool stageVerticalOffset(float& offset);
    // 0 name, 1 display name, 4 author.
    static bool stageText(int selector, const char*& text);
    // A screen point to stage coordinates.
    static bool screenToStage(MPointF& point);
    // The stage's first background element with the id; null when there is none.
    static MBG* backgroundElement(int id);
    // The stage's animations; null without them.
    static MAnimations* stageAnimations();

    static bool edgeDistance(const MPlayer& player, bool body, bool front, float& distance);
    static bool screenPosition(MPlayer& player, MPointF& position);
    static bool inGuardDistance(const MPlayer& player, bool& inside);
    // Explods of the player with the explod ID (-1 all), projectiles with the projectile ID
    // (0 all).
    static bool explodCount(const MPlayer& player, int explodId, int& count);
    static bool projectileCount(const MPlayer& player, int projectileId, int& count);
    // The last projectile contact: kind 1 guarded, 2 hit, 3 cancelled; its projectile ID and
    // the ticks since.
    static bool projectileContact(const MPlayer& player, int& kind, int& projectileId, int& ticks);
    // The attribute of the player's active HitDef, 0 when none is active.
    static bool hitDefAttribute(const MPlayer& player, int& attribute);
    static bool roundsExisted(const MPlayer& player, int& rounds);
    // 1 while the player is tagged out (TagOut, until its partner's TagIn), else 0.
    static bool standby(const MPlayer& player, int& value);
    // The commands tested by the current controller: 9 entries ended by -1; null without it.
    static int* commandsTested(MPlayer& player);
};

} // namespace Engine

#pragma once

#include "mugenglobal.h"

#include "debugdata/mafterimageslot.h"
#include "debugdata/mdebugdatavalue.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/player/mhitdef.h"
#include "engine/platform/mpaletteremaptable.h"
#include "engine/platform/mpalfxinfo.h"
#include "engine/platform/mrenderpacket.h"

#include <cstdint>

namespace Engine {

// One projectile: an animation with its own hit definition, motion, bounds, hits and removal.
struct MProjectile
{
    enum State : std::int32_t { Flying = 1, Removing = 2, Cancelled = 3, Hit = 4, Deleted = 5 };

    MProjectile();

    // Enters a state at its first tick.
    void enter(int newState);
    void refreshMirrors();
    // The action a state plays: removal, cancel or hit; -1 none.
    int stateAction() const;

    MWatched<std::int32_t> id;
    std::int32_t state = Flying;
    // The owner's team at creation.
    std::int32_t team = 0;
    MWatched<std::int32_t> priority;
    std::int32_t hitAnim = 0;
    std::int32_t removeAnim = 0;
    std::int32_t cancelAnim = 0;
    MWatched<std::int32_t> numHits;
    MWatched<std::int32_t> time;
    std::int32_t stateTime = 0;
    MWatched<std::int32_t> hitPauseTime;
    std::int32_t missTimeLeft = 0;
    std::int32_t missTime = 0;
    MWatched<std::int32_t> facing;
    bool removeOnHit = false;
    // -1 never.
    std::int32_t removeTime = 0;
    unsigned char shadowColor[3] = {};
    unsigned char shadowOn = 255;
    double pos[3] = {};
    double scale[2] = {};
    float renderScale = 0;
    MRenderPacket packet;
    // The owner's effect, or null for an own palette.
    MPalFXInfo* palFX = nullptr;
    MPalFXInfo ownPalFX;
    MPaletteRemapTable* paletteRemap = nullptr;
    MPaletteRemapTable ownRemapTable;
    double vel[3] = {};
    double removeVel[3] = {};
    double velMul[3] = {};
    double accel[3] = {};
    std::int32_t edgeBound = 0;
    std::int32_t leftLimit = 0;
    std::int32_t heightLow = 0;
    std::int32_t rightLimit = 0;
    std::int32_t heightHigh = 0;
    std::int32_t zLow = 0;
    std::int32_t zHigh = 0;
    MHitDef hitDef;
    MAnimationState animation;
    MWatched<std::int32_t> sprPriority;
    bool pauseHeld = false;
    // A hit waits for the fight frame's commit.
    bool hitPending = false;
    std::int32_t pendingHitPause = 0;
    std::int32_t pendingMissTime = 0;
    MWatched<std::int32_t> pauseMoveTime;
    MWatched<std::int32_t> superMoveTime;
    // Lent by the game's after-image pool; null when none.
    MAfterImageSlot afterImage;
    MWatched<float> posMirror[2];
    MWatched<float> velMirror[2];
    MWatched<float> accelMirror[2];
    MWatched<float> scaleMirror[2];
};

} // namespace Engine

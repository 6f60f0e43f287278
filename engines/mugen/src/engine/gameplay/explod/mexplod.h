#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebugdatavalue.h"
#include "engine/gameplay/player/mplayerbind.h"
#include "engine/platform/mfont.h"
#include "engine/platform/mgeometry.h"
#include "engine/platform/mpaletteremaptable.h"
#include "engine/platform/mpalfxinfo.h"
#include "engine/platform/mrenderpacket.h"

#include <cstdint>

namespace Engine {

class MAnimationState;
class MSprites;

// Everything of an explod slot but its animation state: what a freed slot returns to.
struct MExplodFields
{
    enum Type : std::int32_t { None = 0, Animation = 1, Sprite = 2, Text = 3 };
    enum Space : unsigned char { Stage = 0, Screen = 1 };
    static constexpr int TextSize = 64;

    bool active = false;
    // A screen item drew it itself this frame; the pool's passes leave it out.
    bool drawnDirectly = false;
    // Drawn for a version 1.1 character: the flipped projection.
    bool version11 = false;
    MWatched<std::int32_t> type;
    // Owning player's id; 0 for none.
    MWatched<std::int32_t> player;
    MWatched<std::int32_t> id;
    double pos[3] = {};
    double vel[3] = {};
    double accel[3] = {};
    // Offset from the bound player or the position type's origin.
    MWatched<float> startPos[3];
    // The explod moves through a Pause (a SuperPause) while its time is at most this; -1 always.
    MWatched<std::int32_t> pauseMoveTime;
    MWatched<std::int32_t> superMoveTime;
    MWatched<std::int32_t> time;
    // Freed once time reaches it; -1 never.
    MWatched<std::int32_t> removeTime;
    double scale[2] = {};
    MWatched<double> angle;
    double xAngle = 0;
    double yAngle = 0;
    // Factor on the scales ModifyExplod gives: the common effects' scale for their explods.
    float fightFxScale = 0;
    MPlayerBind bind;
    MWatched<std::int32_t> posType;
    MWatched<std::int32_t> layer;
    // Bit 0 horizontal, bit 1 vertical.
    MWatched<std::int32_t> flip;
    MWatched<unsigned char> space;
    unsigned char shadowColor[3] = {};
    bool shadowOn = false;
    MWatched<bool> removeOnGetHit;
    MWatched<bool> ignoreHitPause;
    // The effect and remap in use: the slot's own or the owner's.
    MPalFXInfo* palFX = nullptr;
    MPalFXInfo ownPalFX;
    MPaletteRemapTable* paletteRemap = nullptr;
    MPaletteRemapTable ownRemapTable;
    // -1 keeps the blend the animation gives.
    MWatched<std::int32_t> trans;
    MWatched<std::int32_t> transSource;
    MWatched<std::int32_t> transDest;
    MSprites* sprites = nullptr;
    std::int32_t spriteIndex = 0;
    const MFont* font = nullptr;
    std::int32_t bank = 0;
    MFont::AlignmentType alignment = MFont::Center;
    std::int32_t textColor[3] = {};
    char text[TextSize] = {};
    // Drawn instead of text when set.
    const char* externalText = nullptr;
    // Left, top, right, bottom; off while bottom is -1.
    MWatched<std::int32_t> window[4];
    std::int32_t textMode = 0;
    // Float copies of pos, vel, accel (x, y) and scale for the debugger.
    MWatched<float> posMirror[2];
    MWatched<float> velMirror[2];
    MWatched<float> accelMirror[2];
    MWatched<float> scaleMirror[2];
    MPalFXInfo drawPalFX;
};

// One slot of an explod pool. The animation state is made with the pool and outlives every
// explod of the slot.
class MExplod : public MExplodFields
{
public:
    // Marks the slot in use with the creation defaults.
    void activate();
    // Back to a free slot; the animation state stays.
    void deactivate();
    // Rescales a screen item's explod by the screenpack scale and the factors.
    void scaleCoords(MPointF factors);
    // Position, scale, flips, angles, flags and blend of the explod on screen.
    void renderPacket(MRenderPacket& packet) const;
    void draw();
    // The explod's floor shadow.
    void drawShadow();
    void refreshMirrors();
    bool windowOn() const { return window[3] != -1; }

    MAnimationState* animation = nullptr;

private:
    // The explod's palette effect and remap set up for drawing; restore() undoes it.
    struct DrawSetup
    {
        const MPalFXInfo* userPalFX;
        const MPaletteRemapTable* remap;
        void restore() const;
    };
    DrawSetup beginDraw();
    void drawContent(const MRenderPacket& packet);
};

} // namespace Engine

#pragma once

#include "mugenglobal.h"

#include "engine/platform/mgeometry.h"
#include "engine/screens/mfontitem.h"

#include <cstdint>

namespace Engine {

class MAnimations;
class MExplods;
class MFont;
class MSounds;
class MSprites;
class MTextFile;

// A screen sound: group and index; group -1 none.
struct MSoundRef
{
    std::int32_t group = -1;
    std::int32_t index = 0;

    // Presets the group to -1 and reads "%i,%i".
    void parse(MTextFile& file, const char* key);
    // Plays the sound from the set at volume 100; nothing for group -1 or a missing sound.
    void play(MSounds* sounds) const;
};

// One visual element of a screen: an animation, a sprite or a line of text, put on screen
// through a system explod of its own.
struct MMenuItem
{
    enum Kind : std::int32_t { None = 0, Animation = 1, Sprite = 2, Text = 3 };

    Kind kind = None;
    std::int32_t action = 0;
    std::int32_t spriteGroup = 0;
    std::int32_t spriteIndex = 0;
    MFontItem fontItem;
    // Ticks the explod lives; -2 for an animation: as long as the animation.
    std::int32_t displayTime = 0;
    MPointF offset;
    std::int32_t layer = 0;
    std::int32_t explodPlayer = 0;
    // Unique to the item, renewed at every read.
    std::int32_t explodId = 0;
    // -1 flips.
    std::int32_t facing = 0;
    std::int32_t vFacing = 0;
    MPointF scale{1.0f, 1.0f};
    float angle = 0;
    float yAngle = 0;
    float xAngle = 0;
    char text[64] = {};
    // Drawn instead of text when set; the screens set it just before drawing.
    const char* externalText = nullptr;
    // Left, top, right, bottom in screenpack units; -1 none.
    std::int32_t window[4] = {-1, -1, -1, -1};
    // 0 none, 1 and 2 the text modes of the explod.
    std::int32_t textWrap = 0;

    // Reads the item's keys "<prefix>.spr", ".anim", ".font" and the rest; true when the
    // item has a kind.
    bool parse(MTextFile& file, const char* prefix, int defaultLayer);
    // The slot of the item's explod in the pool, found or created and set up at (x, y);
    // -1 when the item has no kind or what it needs is missing.
    int explod(MExplods* pool, MSprites* sprites, MAnimations* animations, MFont* const* fonts, float x,
               float y) const;
    // explod(), rescaled to the screen, and drawn at once when asked.
    int update(MExplods* pool, MSprites* sprites, MAnimations* animations, MFont* const* fonts, MPointF position,
               MPointF scale, bool drawNow) const;
    bool hasKind() const { return kind != None; }

private:
    void readSource(MTextFile& file, const char* prefix);
    void readText(MTextFile& file, const char* prefix);
};

// The item's explod in the pool, found by its id or created by kind, set up at the point;
// -1 when it cannot be made. Filled by the explods.
int menuItemExplod(MExplods& pool, const MMenuItem& item, MSprites* sprites, MAnimations* animations,
                   MFont* const* fonts, MPointF at);
// Rescales the explod of the slot to the screen and, when asked, draws it at once.
void showMenuItemExplod(MExplods& pool, int slot, MPointF factors, bool drawNow);

} // namespace Engine

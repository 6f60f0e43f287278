/*
 * Turns groups of keys sharing a prefix into screen items, and shows those items as explods in a
 * pool. Parsing first settles whether an item is a sprite, an animation or text, then reads the
 * placement common to all kinds. Parsing changes the item, while explod and update leave it
 * unchanged and report the pool slot, or -1 when there is nothing to show. Sound references are
 * read and played separately.
 */
#include "engine/screens/mmenuitem.h"

#include "engine/platform/msoundsystem.h"
#include "engine/platform/mtextfile.h"

#include <QtGlobal>

#include <cctype>
#include <cstdio>
#include <cstring>

namespace Engine {

namespace {

// Serial explod ids: no two items share one.
std::int32_t s_nextExplodId = 0;

// "<prefix>.<name>" in a buffer of its own.
struct Key
{
    // Prefix "title" and name "offset" give "title.offset"; longer results are cut to 255
    // characters. A temporary Key lasts until the end of the full expression, long enough for the
    // call it is passed to.
    Key(const char* prefix, const char* name) { std::snprintf(text, sizeof text, "%s.%s", prefix, name); }
    operator const char*() const { return text; } // NOLINT
    char text[256];
};

// Only the first letter counts, in either case: "None" or no value gives 0, "char" gives 1, and
// anything else gives 2.
int textWrapOf(const char* value)
{
    if (!value)
        return 0;
    const char first = char(std::tolower(static_cast<unsigned char>(value[0])));
    if (first == 'n')
        return 0;
    return first == 'c' ? 1 : 2;
}

} // namespace

void MSoundRef::parse(MTextFile& file, const char* key)
{
    // Without the key the group stays -1, which play treats as silence.
    group = -1;
    file.parameterVariadicValue(key, "%i,%i", &group, &index);
}

void MSoundRef::play(MSounds* sounds) const
{
    if (group >= 0)
        MSoundSystem::play(sounds, group, index, 100.0f, 0.0f, false);
}

bool MMenuItem::parse(MTextFile& file, const char* prefix, int defaultLayer)
{
    kind = None;
    explodPlayer = 0;
    explodId = s_nextExplodId++;
    readSource(file, prefix);
    if (kind == Text)
        readText(file, prefix);
    // -2 doubles as the mark for a missing key. Animations keep it, while the other kinds get 1.
    displayTime = file.parameterValueAsInt(Key(prefix, "displaytime"), -2);
    if (displayTime == -2 && kind != Animation)
        displayTime = 1;
    file.parameterVariadicValue(Key(prefix, "offset"), "%f,%f", &offset.x, &offset.y);
    facing = file.parameterValueAsInt(Key(prefix, "facing"));
    vFacing = file.parameterValueAsInt(Key(prefix, "vfacing"));
    layer = file.parameterValueAsInt(Key(prefix, "layerno"), defaultLayer);
    scale = MPointF{1.0f, 1.0f};
    file.parameterVariadicValue(Key(prefix, "scale"), "%f,%f", &scale.x, &scale.y);
    angle = file.parameterValueAsFloat(Key(prefix, "angle"));
    yAngle = file.parameterValueAsFloat(Key(prefix, "yangle"));
    xAngle = file.parameterValueAsFloat(Key(prefix, "xangle"));
    // The window is reset first, so edges the key doesn't give stay -1.
    for (std::int32_t& edge : window)
        edge = -1;
    file.parameterVariadicValue(Key(prefix, "window"), "%i,%i,%i,%i", &window[0], &window[1], &window[2], &window[3]);
    textWrap = textWrapOf(file.parameterValue(Key(prefix, "textwrap")));
    externalText = nullptr;
    return kind != None;
}

// The first source found wins, in the order sprite, animation, font. A sprite needs both numbers:
// "5" alone is passed over and the animation key is tried next.
void MMenuItem::readSource(MTextFile& file, const char* prefix)
{
    std::int32_t group = 0;
    std::int32_t index = 0;
    if (file.parameterVariadicValue(Key(prefix, "spr"), "%i,%i", &group, &index) == 2) {
        kind = Sprite;
        spriteGroup = group;
        spriteIndex = index;
        return;
    }
    if (file.parameterValueAsInt(Key(prefix, "anim"), &action)) {
        kind = Animation;
        return;
    }
    if (fontItem.parse(file, Key(prefix, "font")))
        kind = Text;
}

void MMenuItem::readText(MTextFile& file, const char* prefix)
{
    text[0] = 0;
    const char* value = file.parameterValue(Key(prefix, "text"));
    if (!value)
        return;
    // The whole value first, so that a closing quote survives for the unquoting.
    char whole[1024];
    std::snprintf(whole, sizeof whole, "%s", value);
    MTextFile::expandEscapedString(whole);
    // Measured after the escapes are expanded, and capped to leave room for the terminating zero.
    const std::size_t length = qMin(std::strlen(whole), sizeof text - 1);
    std::memcpy(text, whole, length);
    text[length] = 0;
}

} // namespace Engine

namespace Engine {

int MMenuItem::explod(MExplods* pool, MSprites* sprites, MAnimations* animations, MFont* const* fonts, float x,
                      float y) const
{
    if (kind == None || !pool)
        return -1;
    return menuItemExplod(*pool, *this, sprites, animations, fonts, MPointF{x, y});
}

int MMenuItem::update(MExplods* pool, MSprites* sprites, MAnimations* animations, MFont* const* fonts,
                      MPointF position, MPointF factors, bool drawNow) const
{
    const int slot = explod(pool, sprites, animations, fonts, position.x, position.y);
    // A negative slot means no explod was made, so there is nothing to show.
    if (slot >= 0)
        showMenuItemExplod(*pool, slot, factors, drawNow);
    return slot;
}

} // namespace Engine

// The screenpack's backgrounds and music entries, as the screens read and release them.
#include "engine/screens/mmotif.h"

#include "engine/gameplay/background/mbgdef.h"
#include "engine/gameplay/background/mbgm.h"

#include <memory>

namespace Engine {

MBGDef* loadBackground(MTextFile& text, const char* prefix, const char* folder, bool vel, MSprites* sprites,
                       MAnimations* animations, const KV::Project* project)
{
    // parse returns an owning pointer and release passes that ownership on, so the caller must end
    // the background with releaseBackground.
    return MBGDef::parse(nullptr, &text, prefix, folder, vel, sprites, animations, project).release();
}

void releaseBackground(MBGDef* background)
{
    delete background;
}

MBGM* parseMusic(MTextFile& text, const char* key)
{
    auto music = std::make_unique<MBGM>();
    // If parse refuses the key, the unique_ptr frees the entry and the caller gets null.
    return music->parse(&text, key) ? music.release() : nullptr;
}

void releaseMusic(MBGM* music)
{
    delete music;
}

} // namespace Engine

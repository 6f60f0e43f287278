/*
 * Interprets hit definition values for hit code: which floats were left unset, which scale their
 * distances take, and which sound bank a hit plays from.
 */
#include "engine/gameplay/hit/mhitterms.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/player/mhitdef.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/platform/msoundsystem.h"
#include "engine/screens/mfightscreen.h"

#include <cstdint>
#include <cstring>

namespace Engine {

bool notGiven(float v)
{
    // The all-ones pattern is a NaN, which compares unequal even to itself, so the raw bits are
    // compared instead of the floats.
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits == 0xFFFFFFFFu;
}

double widthScale()
{
    return (g_system ? g_system->gameCoord.width : 320.0) / 320.0;
}

double ownerScale(const MPlayer& attacker)
{
    // The attacker's own scale is the fallback when it runs its own states, or when the owner
    // can't be looked up.
    const MPlayer* owner = attacker.stateOwner.isOwn() || !g_system || !g_system->playerList
                               ? nullptr
                               : g_system->playerList->at(attacker.stateOwner.ownerSlot);
    return (owner ? owner : &attacker)->localScale();
}

void playHitSound(const MPlayer& attacker, const MHitSound& sound)
{
    // A negative group means no sound was given.
    if (sound.group < 0 || !g_system)
        return;
    if (sound.common) {
        if (g_system->fightScreen && g_system->fightScreen->commonSounds)
            MSoundSystem::play(g_system->fightScreen->commonSounds, sound.group, sound.number, 100, 0, false);
    } else if (attacker.charData && attacker.charData->sounds) {
        MSoundSystem::play(attacker.charData->sounds.get(), sound.group, sound.number,
                           float(100 * attacker.charData->volumeScale), 0, false);
    }
}

} // namespace Engine

// The registry of palette groups: the effects that group palette effects write into, and the
// darkening of the stage behind the posing players.
#include "engine/flow/mgamesystem.h"

#include <algorithm>
#include <new>

namespace Engine {

namespace {

// Keeps a table that pairs palette effects with the groups they belong to, so that an effect can
// be reached through its groups. addPalGroup fills it, resetPalGroupsPalFX makes the effects
// neutral again, and the darkening methods halve those whose groups match. The entries point to
// effects they do not own, so an effect must live as long as its entry.
constexpr unsigned RegistryGrowth = 16;

} // namespace

// If the allocation fails, the old entries and capacity stay valid.
bool MGameSystem::PalGroups::reserve(unsigned wanted)
{
    if (capacity >= wanted)
        return true;
    std::unique_ptr<Entry[]> grown(new (std::nothrow) Entry[wanted]);
    if (!grown)
        return false;
    std::copy(entries.get(), entries.get() + count, grown.get());
    entries = std::move(grown);
    capacity = wanted;
    return true;
}

void MGameSystem::addPalGroup(MPalFXInfo* effect, const MPalGroupInfo& groups)
{
    if (!palGroups || !effect)
        return;
    PalGroups& registry = *palGroups;
    // The same effect may be entered again with different groups; only an exact repeat is ignored.
    for (unsigned i = 0; i < registry.count; ++i)
        if (registry.entries[i].effect == effect && registry.entries[i].groups == groups)
            return;
    if (registry.count == registry.capacity && !registry.reserve(registry.capacity + RegistryGrowth))
        return;
    registry.entries[registry.count++] = PalGroups::Entry{effect, groups};
}

void MGameSystem::resetPalGroupsPalFX()
{
    if (!palGroups)
        return;
    for (unsigned i = 0; i < palGroups->count; ++i)
        *palGroups->entries[i].effect = MPalFXInfo{};
}

// Only the stage's groups darken: the posing players in front of it keep their colours.
void MGameSystem::halveGroupPalettes()
{
    if (!palGroups)
        return;
    for (unsigned i = 0; i < palGroups->count; ++i)
        if (palGroups->entries[i].groups.masks[0] & (PalGroups::BackgroundGroup | PalGroups::FightGroup))
            palGroups->entries[i].effect->halfMul();
}

void MGameSystem::darkenPausedGroups()
{
    if (!palGroups || matchPaused || activePause < 0 || activePause > 1)
        return;
    const MPauseRecord& pause = pauseRecords[activePause];
    if (pause.time == 0 || !pause.darken)
        return;
    MPalGroupInfo darkened;
    // The cast keeps the bits, so -1 becomes a mask with all 32 set.
    for (int i = 0; i < 5; ++i)
        darkened.masks[i] = std::uint32_t(pause.groups[i]);
    // A stage effect that the pause's groups also match is halved twice, down to a quarter.
    halveGroupPalettes();
    for (unsigned i = 0; i < palGroups->count; ++i)
        if (palGroups->entries[i].groups.intersects(darkened))
            palGroups->entries[i].effect->halfMul();
}

} // namespace Engine

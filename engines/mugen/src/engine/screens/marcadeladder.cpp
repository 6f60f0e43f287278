/*
 * Builds the list of opponents for an arcade run and installs it in the character table. build
 * shuffles all character indices, sorts them by order level and takes what each level asks for;
 * apply copies the result and rewinds the position.
 */
#include "engine/screens/marcadeladder.h"

#include "engine/flow/mgamerandom.h"
#include "engine/gameplay/character/mcharacters.h"

#include <algorithm>
#include <new>
#include <numeric>

namespace Engine {

namespace {

constexpr int c_levels = 30;
constexpr int c_shuffles = 5;

int draw(MGameRandom& rng, int count)
{
    std::int32_t index = 0;
    rng.drawIndex(count, index);
    return index;
}

} // namespace

std::vector<int> MArcadeLadder::build(const MCharacters& characters, int members, bool team, MGameRandom& rng)
{
    const int count = characters.count;
    std::vector<int> list(std::size_t(std::max(count, 0)));
    std::iota(list.begin(), list.end(), 0);
    for (int pass = 0; pass < c_shuffles; ++pass)
        for (int i = 0; i < count; ++i)
            std::swap(list[std::size_t(i)], list[std::size_t(draw(rng, count))]);
    const auto order = [&characters](int index) { return characters.chars[index].orderIndex; };
    // The sort must be stable: equal levels keep their shuffled order, which is where the variety
    // comes from.
    std::stable_sort(list.begin(), list.end(), [&order](int a, int b) { return order(a) < order(b); });
    const std::int32_t* matches = team ? characters.teamMaxMatches : characters.arcadeMaxMatches;
    const int perMatch = std::max(members, 1);
    std::vector<int> ladder;
    std::size_t at = 0;
    for (int level = 0; level < c_levels; ++level) {
        // Skips negative orders, which belong to no level.
        while (at < list.size() && order(list[at]) < level)
            ++at;
        const std::size_t first = ladder.size();
        const std::size_t wanted = std::size_t(std::max(matches[level], 0)) * std::size_t(perMatch);
        // Walks past the whole level even when enough are taken, so the next level starts at its
        // own characters.
        for (; at < list.size() && order(list[at]) == level; ++at)
            if (ladder.size() - first < wanted)
                ladder.push_back(list[at]);
        const int taken = int(ladder.size() - first);
        // Fills the last match by repeating characters of this level: three taken for teams of two
        // draw one of the three again, making four.
        while (taken && (ladder.size() - first) % std::size_t(perMatch))
            ladder.push_back(ladder[first + std::size_t(draw(rng, taken))]);
    }
    ladder.push_back(-1);
    return ladder;
}

bool MArcadeLadder::apply(MCharacters& characters, const std::vector<int>& ladder)
{
    // The ladder can be longer than the table: the match order takes its whole length.
    std::unique_ptr<std::int32_t[]> order(new (std::nothrow) std::int32_t[ladder.size()]);
    if (!order)
        return false;
    std::copy(ladder.begin(), ladder.end(), order.get());
    characters.matchOrder = std::move(order);
    characters.matchOrderPos = 0;
    return true;
}

} // namespace Engine

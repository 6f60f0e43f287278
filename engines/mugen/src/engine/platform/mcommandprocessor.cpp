/*
 * Matches commands against a ring of key codes by walking back from the newest entry, last step
 * first. insert fills three parallel arrays that share one index, and setEnd decides how much of
 * them match sees. Hold steps look at the held code instead of the history, so setHeldCode must be
 * current before matching.
 */
#include "mcommandprocessor.h"

#include "engine/gameplay/character/mcommand.h"

namespace Engine {

namespace {

constexpr unsigned Buttons = 0x7F0;
constexpr unsigned Directions = 0xF000;
constexpr unsigned Keys = Buttons | Directions;
constexpr unsigned Release = 0x10000;
constexpr unsigned LowBits = 0x1FFFF;
constexpr unsigned Hold = 0x20000;
constexpr unsigned FourWay = 0x40000;
constexpr unsigned NoDirection = 0x80000;
constexpr unsigned DirectionBits = Directions | NoDirection;
constexpr unsigned Sampled = 0x100000;

int previous(int index)
{
    // The mask wraps -1 to 127, which needs HistorySize to be a power of two.
    return (index - 1) & (MCommandProcessor::HistorySize - 1);
}

} // namespace

void MCommandProcessor::insert(unsigned code, unsigned tick, unsigned holdTime)
{
    m_codes[m_next] = code;
    m_ticks[m_next] = tick;
    m_holdTimes[m_next] = holdTime;
    m_next = (m_next + 1) & (HistorySize - 1);
    // One slot stays unused, so equal indices mean an empty history and at most 127 entries are
    // kept.
    if (m_next == m_oldest)
        m_oldest = (m_oldest + 1) & (HistorySize - 1);
}

bool MCommandProcessor::matchKey(unsigned code, int index) const
{
    if (code & Hold) {
        if (code & DirectionBits) {
            const unsigned held = m_heldCode & Directions;
            if ((code & NoDirection) && held == 0)
                return true;
            const unsigned wanted = code & Directions;
            // With U and F held (0x3000), a four-way F step matches, while a plain F step needs
            // exactly 0x2000.
            return (code & FourWay) ? (held & wanted) == wanted : held == wanted;
        }
        return (code & Buttons & m_heldCode) != 0;
    }
    const unsigned entry = m_codes[index];
    // A charge field of 15 asks for a hold time of at least 60.
    if (m_holdTimes[index] < 4 * (code >> 22))
        return false;
    // Sampled presses never satisfy a history step, but sampled releases can.
    if ((entry & Sampled) && !(entry & Release))
        return false;
    if (code & DirectionBits) {
        const unsigned wanted = code & LowBits;
        if (!(code & FourWay))
            return (entry & LowBits) == wanted;
        return (entry & wanted & Keys) == (wanted & Keys) && ((entry ^ code) & Release) == 0;
    }
    const unsigned wanted = code & Keys;
    return (code & Buttons) != 0 && (entry & wanted) == wanted && ((entry ^ code) & Release) == 0;
}

bool MCommandProcessor::match(const MCommand& command, unsigned* tick) const
{
    const MCommandStep* steps = command.steps.data();
    const std::size_t stepCount = command.steps.size();
    const unsigned time = unsigned(command.time);
    if (stepCount == 0 || m_end == m_oldest)
        return false;
    const int newest = previous(m_end);
    int step = int(stepCount) - 1;
    if (!matchKey(steps[step].code, newest))
        return false;
    const unsigned reference = m_ticks[newest];
    bool immediate = false;
    for (int i = newest;; i = previous(i)) {
        const bool beyond = reference - m_ticks[i] > time;
        // Past the time limit only a hold step that is the command's first can still succeed; the
        // checks below reject the others.
        if (beyond && !(steps[step].code & Hold))
            return false;
        if (matchKey(steps[step].code, i)) {
            if (step == 0) {
                if (tick)
                    *tick = m_ticks[i];
                return true;
            }
            // The flag of the step just matched binds the next older entry to the step before it.
            immediate = steps[step].immediate;
            --step;
            if (beyond && (steps[step].code & Hold))
                return false;
        } else {
            // Another key came between two steps joined by ">".
            if (immediate)
                return false;
            if (beyond && (steps[step].code & Hold))
                return false;
        }
        if (i == m_oldest)
            return false;
    }
}

} // namespace Engine

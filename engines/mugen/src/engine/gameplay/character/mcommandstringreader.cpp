/*
 * Parses a comma-separated input text into steps, each a 32-bit code and an immediate flag. read
 * finds the elements, readElement takes an element's prefixes and then its symbols joined by "+",
 * and store appends the step, expanding a repeated direction into three. The helpers share one
 * text pointer and move it past what they consume. A code combines remapped button bits, direction
 * bits, modifier bits and a hold time.
 */
#include "engine/gameplay/character/mcommandstringreader.h"

#include "engine/gameplay/character/mcommand.h"

#include <cctype>
#include <cstring>

namespace Engine {

namespace {

constexpr std::uint32_t Up = 0x1000;
constexpr std::uint32_t Forward = 0x2000;
constexpr std::uint32_t Down = 0x4000;
constexpr std::uint32_t Back = 0x8000;
constexpr std::uint32_t Release = 0x10000;
constexpr std::uint32_t Hold = 0x20000;
constexpr std::uint32_t FourWay = 0x40000;
constexpr std::uint32_t Neutral = 0x80000;
// The four directions and Neutral together, without buttons or modifiers; store uses it to tell
// which repeated steps need a release in between.
constexpr std::uint32_t DirectionOrNeutral = 0x8F000;
constexpr std::uint32_t HoldTimeMask = 0x3FF;
// Ten bits of hold time from bit 22 upwards fill the code exactly to bit 31.
constexpr int HoldTimeShift = 22;

// U, D followed by B or F: the diagonal.
std::uint32_t withDiagonal(const char*& p, std::uint32_t vertical)
{
    // Only a letter that follows directly joins in: "DF" is one diagonal, "D,F" two steps.
    if (p[0] == 'B') {
        ++p;
        return vertical | Back;
    }
    if (p[0] == 'F') {
        ++p;
        return vertical | Forward;
    }
    return vertical;
}

// Decimal digits after "~", bounded so that the tick count cannot overflow.
std::uint32_t readHoldTime(const char*& p)
{
    std::uint32_t ticks = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        // Growth stops once the value reaches 0xFFFFF, so it peaks at 10485749. Further digits are
        // still consumed, or they would be read as symbols.
        if (ticks < 0xFFFFFu)
            ticks = ticks * 10 + std::uint32_t(*p - '0');
        ++p;
    }
    return ticks;
}

} // namespace

int MCommandStringReader::buttonIndex(char letter)
{
    static const char letters[] = "abcxyzs";
    // strchr also finds the terminating zero, so a zero letter is ruled out first.
    const char* found = letter ? std::strchr(letters, letter) : nullptr;
    return found ? int(found - letters) : -1;
}

// Adds to bits rather than replacing them, which lets "a+b" build one code. Case matters: "B" is
// back, "b" a button.
bool MCommandStringReader::readSymbol(const char*& p, std::uint32_t& bits) const
{
    const char c = *p;
    if (!c)
        return false;
    ++p;
    switch (c) {
    case 'B':
        bits |= Back;
        return true;
    case 'F':
        bits |= Forward;
        return true;
    case 'N':
        bits |= Neutral;
        return true;
    case 'D':
        bits |= withDiagonal(p, Down);
        return true;
    case 'U':
        bits |= withDiagonal(p, Up);
        return true;
    default:
        break;
    }
    const int button = buttonIndex(c);
    if (button < 0)
        return false;
    bits |= m_remap[button];
    return true;
}

bool MCommandStringReader::readElement(const char*& p, MCommandStep& step) const
{
    step = {0, false};
    // The prefixes are accepted only in the order > / ~ $. In "~/a" the slash arrives too late, is
    // taken for a symbol and fails the element.
    if (*p == '>') {
        step.immediate = true;
        ++p;
    }
    if (*p == '/') {
        step.code |= Hold;
        ++p;
    }
    if (*p == '~') {
        ++p;
        // The hold time is stored in units of 4 ticks, rounded down: "~30" stores 7, and a bare
        // "~" stores 0.
        step.code |= Release | ((readHoldTime(p) / 4) & HoldTimeMask) << HoldTimeShift;
    }
    if (*p == '$') {
        step.code |= FourWay;
        ++p;
    }
    for (;;) {
        if (!readSymbol(p, step.code))
            return false;
        if (*p != '+')
            return true;
        ++p;
    }
}

bool MCommandStringReader::store(std::vector<MCommandStep>& out, MCommandStep step)
{
    // A direction repeated must be let go in between: F, F is F, ~F, F, each strict.
    if (!out.empty() && (step.code & DirectionOrNeutral) && out.back().code == step.code) {
        // The limit is tested before each of the two pushes, since a repeated direction takes two
        // slots.
        if (out.size() >= MCommand::MaxSteps)
            return false;
        out.push_back({step.code | Release, true});
        step.immediate = true;
    }
    if (out.size() >= MCommand::MaxSteps)
        return false;
    out.push_back(step);
    return true;
}

bool MCommandStringReader::read(const char* text, std::vector<MCommandStep>& out) const
{
    const char* p = text;
    if (!*p)
        return true;
    for (;;) {
        while (std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        MCommandStep step;
        if (!*p || !readElement(p, step) || !store(out, step))
            return false;
        // Whatever stands between a finished element and the next comma is skipped. A comma that
        // ends the text is accepted, but one followed only by blanks fails on the next round.
        p = std::strchr(p, ',');
        if (!p || !*++p)
            return true;
    }
}

} // namespace Engine

#pragma once

#include "mugenglobal.h"

#include "engine/platform/mcommandprocessor.h"

#include <cstdint>
#include <vector>

namespace Engine {

// Reads the "command" value of a [Command] block into its steps.
class MCommandStringReader
{
public:
    static constexpr int ButtonCount = 7;

    // The bit each of the buttons a, b, c, x, y, z, s stands for.
    explicit MCommandStringReader(const std::uint32_t* remap) : m_remap(remap) {}

    // False on a malformed element or more than 256 steps; steps read so far stay in out.
    bool read(const char* text, std::vector<MCommandStep>& out) const;

    // The index of a button letter in the remap table, or -1.
    static int buttonIndex(char letter);
    static std::uint32_t buttonBit(int index) { return 0x10u << index; }

private:
    // One element from p; false on a symbol that is not one. p ends after the element.
    bool readElement(const char*& p, MCommandStep& step) const;
    bool readSymbol(const char*& p, std::uint32_t& bits) const;
    static bool store(std::vector<MCommandStep>& out, MCommandStep step);

    const std::uint32_t* m_remap;
};

} // namespace Engine

#pragma once

#include "engine/states/mexeccontextinfo.h"
#include "engine/states/minstructionscope.h"

#include <map>
#include <string>
#include <vector>

namespace StateTest {

// A compile context with a version and a list of command names.
class Context : public Engine::MExecContextInfo
{
public:
    explicit Context(unsigned characterVersion = 0x01000000u) { version = characterVersion; }
    int commandNumber(const char* label) const override;
    std::vector<std::string> commands;
};

// Catches the game error log and the warnings for one test; restores the bindings after.
class Capture
{
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    std::string errors() const;
    std::vector<std::string> warnings;
    Engine::MInstructionScope::ExecContext context(bool player = true);
    // Variables written by assignments: (operator, index) -> value bits.
    std::map<std::pair<int, int>, int> assigned;
};

// The value of the compiled text in a player context; fails the test when it does not compile.
struct Value
{
    Engine::MInstructionScope::Result result;
    int i;
    float f;
};
Value evaluate(const char* text, Capture& capture, unsigned version = 0x01000000u, bool player = true);

} // namespace StateTest

// The expression compiler at the edge of its 128 tokens, run under Valgrind's memcheck, which
// sees reads and frees of slots inside the compiler's own arrays that AddressSanitizer cannot.
// The program holds the state language's sources alone: the game's critical-error path and
// error log are stood in for at the end of this file.
#include "engine/flow/mgamesystem.h"
#include "engine/states/expressioncompiler.h"
#include "engine/states/mexeccontextinfo.h"
#include "engine/states/mstack.h"
#include "engine/states/mstatebindings.h"
#include "engine/states/mtrigger.h"
#include "engine/support/criticalerror.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using Engine::MInstructionScope;

constexpr int Capacity = 128;

// Terms joined by "+".
std::string sum(const char* term, int count)
{
    std::string text = term;
    for (int i = 1; i < count; ++i)
        text += std::string("+") + term;
    return text;
}

// Fills the stack where the compiler's arrays will lie with bytes 4, so that a slot read
// without being written holds a garbage pointer even where memcheck is not watching.
__attribute__((noinline)) void dirtyStack()
{
    volatile unsigned char bytes[256 * 1024];
    for (volatile unsigned char& byte : bytes)
        byte = 4;
}

// Every trigger reads 1, whatever its argument.
void triggerReadsOne(const Engine::MTrigger& trigger, const MInstructionScope::ExecContext&, const Engine::MLineInfo*)
{
    Engine::MTriggerArgument arguments[3];
    Engine::popTriggerArguments(arguments, Engine::MTrigger::argumentCount(trigger.id));
    Engine::s_stack.pushInt(1);
}

class ExpressionCapacity : public testing::Test
{
protected:
    void SetUp() override
    {
        m_triggers.fill(triggerReadsOne);
        Engine::g_stateBindings.gameTriggers = m_triggers.data();
    }
    void TearDown() override { Engine::g_stateBindings.gameTriggers = nullptr; }

    // Compiles on a dirty stack; the value when it compiled, -1 when it failed.
    int compile(const std::string& text)
    {
        Engine::MExecContextInfo info;
        info.version = 0x01000000u;
        MInstructionScope scope = MInstructionScope::ofInt(-1);
        Engine::g_lastError[0] = 0;
        dirtyStack();
        if (Engine::parseExpressionScope(&info, text.c_str(), scope, nullptr, Engine::ExpressionAny) != 1) {
            EXPECT_EQ(scope.length, -1) << text;
            return -1;
        }
        const MInstructionScope::ExecContext context{nullptr, 1, nullptr};
        const int value = scope.executeAsInt(context, nullptr, false);
        scope.destroy();
        return value;
    }

private:
    std::array<Engine::TriggerHandler, Engine::TriggerIdCount> m_triggers;
};

// Every overflow fails with the output's own reason.
const char* const Overabundance = "Overabundance.";

TEST_F(ExpressionCapacity, LongSumsFailAtTheCapacity)
{
    struct Case
    {
        std::string text;
        int value;
    };
    const Case cases[] = {
        {sum("1", 64), 64},
        {sum("1", 65), -1},
        {sum("1", 200), -1},
        {"1+1+1*(" + sum("1", 200) + ")", -1},
        {"(" + sum("var(1)", 40) + ")+1+1*(" + sum("!1", 200) + ")", -1},
        {"(" + sum("var(1)", 20) + ")+1+1*(" + sum("!0", 21) + ")", 42},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compile(c.text), c.value) << c.text;
        EXPECT_STREQ(Engine::g_lastError, c.value < 0 ? Overabundance : "") << c.text;
    }
}

// A group gets what its expression has left: even and odd capacities, filled to the last
// token and one term beyond, after triggers that an earlier group left on the stack.
TEST_F(ExpressionCapacity, GroupsFillWhatIsLeft)
{
    struct Prefix
    {
        const char* text;
        // Its tokens, with the operators still pending before the group.
        int tokens;
        int value;
    };
    const Prefix prefixes[] = {
        {"1+", 2, 1},
        {"1+1+", 4, 2},
        {"1+1+1+", 6, 3},
        {"1+1+1*", 6, 2},
        {"var(1)+", 3, 1},
        {"(var(1)+var(1)+var(1))+", 9, 3},
        {"(var(1)+var(1))+1*", 8, 2},
    };
    struct Term
    {
        const char* text;
        int tokens;
    };
    const Term terms[] = {{"1", 1}, {"!0", 2}};
    for (const Prefix& prefix : prefixes) {
        for (const Term& term : terms) {
            const int fitting = (Capacity - prefix.tokens + 1) / (term.tokens + 1);
            for (int count = fitting - 2; count <= fitting + 2; ++count) {
                const std::string text = prefix.text + ("(" + sum(term.text, count) + ")");
                const bool fits = count <= fitting;
                EXPECT_EQ(compile(text), fits ? prefix.value + count : -1) << text;
                EXPECT_STREQ(Engine::g_lastError, fits ? "" : Overabundance) << text;
            }
        }
    }
}

} // namespace

// Stand-ins for the game: no game block, and the critical-error path only throws.
namespace Engine {
MGameSystem* g_system = nullptr;
void MGameSystem::error(const char*, ...) {}
int g_errorCode = 0;
char g_lastError[512] = {};
void criticalError() { throw "Exit with an error.\n"; }
} // namespace Engine

// Round, win and combo texts come from the content and are filled without printf.
#include "engine/gameplay/match/mtextformat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextFormat, SubstitutesOnlyItsOwnConversions)
{
    const int numbers[] = {3};
    const char* const names[] = {"Ryu", "Ken"};
    struct Case
    {
        const char* pattern;
        int numberCount;
        int nameCount;
        const char* shown;
    };
    const Case cases[] = {
        {"Round %i", 1, 0, "Round 3"},
        {"Round %d", 1, 0, "Round 3"},
        {"%s Wins", 0, 1, "Ryu Wins"},
        {"%s & %s Win", 0, 2, "Ryu & Ken Win"},
        // A round text has a number only: names and the rest stay as written.
        {"%s%n%s", 1, 0, "%s%n%s"},
        {"%i%i %x %p %", 1, 0, "3%i %x %p %"},
        {"100%% %i", 1, 0, "100% 3"},
        {"%s %s %s", 0, 2, "Ryu Ken %s"},
        {"", 1, 2, ""},
    };
    for (const Case& c : cases) {
        char out[64];
        Engine::MTextFormat(numbers, c.numberCount, names, c.nameCount).apply(c.pattern, out, sizeof out);
        EXPECT_EQ(std::string(out), c.shown) << c.pattern;
    }
}

TEST(TextFormat, CutsToItsBuffer)
{
    const char* const names[] = {"Morrigan Aensland"};
    char out[8];
    Engine::MTextFormat(nullptr, 0, names, 1).apply("%s Wins", out, sizeof out);
    EXPECT_EQ(std::string(out), "Morriga");
    Engine::MTextFormat(nullptr, 0, nullptr, 0).apply(nullptr, out, sizeof out);
    EXPECT_EQ(std::string(out), "");
}

} // namespace

// What a match takes from the definition of the character being run.
#include "support/gamefolder.h"

#include "engine/flow/mprojectcharacter.h"
#include "engine/platform/mfile.h"
#include "engine/platform/mtextfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The text goes to the reader as bytes in memory, as a definition on disk would. The copy is made
// with malloc and is not freed here, and open gets true, where parseAir passes false for bytes it
// keeps itself.
bool readDefinition(const std::string& text, Engine::MProjectCharacter& info)
{
    // There is no room for a terminating null: the buffer holds exactly text.size() bytes, so its
    // end is known by the size passed to open.
    void* copy = std::malloc(text.size());
    std::memcpy(copy, text.data(), text.size());
    Engine::MFile file;
    file.open(copy, text.size(), true);
    Engine::MTextFile definition;
    // The order matters: read needs a loaded definition, and && skips it when load fails. The name
    // given here is the one the failure messages end with.
    return definition.load(file, 0) && info.read(definition, "kfm.def");
}

TEST(ProjectCharacter, PalettesFromTheKeymapOrTheFiles)
{
    // The mask has bit n-1 for palette n, so pal1, pal3 and pal12 give 0x001 + 0x004 + 0x800 =
    // 0x805. With a keymap section the mask comes from the mapped numbers instead: 2, 2 and the 1
    // left for the third key give 0x3, and pal5 adds nothing. Defaults outside 1 to 12 fall back
    // to their own position, so 3,0,13,12 becomes 3,2,3,12.
    const struct
    {
        const char* text;
        unsigned palettes;
        int keymap[3];
        int defaults[4];
    } cases[] = {
        {"[Files]\nsprite = kfm.sff\npal1 = a.act\npal3 = c.act\npal12 = l.act\n", 0x805, {1, 2, 3}, {1, 2, 3, 4}},
        {"[Palette Keymap]\na = 2\nb = 2\n[Files]\nsprite = kfm.sff\npal5 = e.act\n", 0x3, {2, 2, 1}, {1, 2, 3, 4}},
        {"[Info]\npal.defaults = 3,0,13,12\n[Files]\nsprite = kfm.sff\n", 0, {1, 2, 3}, {3, 2, 3, 12}},
    };
    for (const auto& c : cases) {
        Engine::MProjectCharacter info{};
        ASSERT_TRUE(readDefinition(c.text, info)) << c.text;
        EXPECT_EQ(info.availablePalettes, c.palettes) << c.text;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(info.keymap[i], c.keymap[i]) << c.text;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(info.palDefaults[i], c.defaults[i]) << c.text;
    }
}

TEST(ProjectCharacter, FilesAndSpritesAreRequired)
{
    // The first text has no [Files] at all; the second has one without sprite, so the two checks
    // are reached one after the other.
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"[Info]\nname = kfm\n", "Missing [Files] section in kfm.def\n"},
        {"[Files]\ncmd = kfm.cmd\n", "Missing sprite parameter in kfm.def\n"},
    };
    for (const auto& c : cases) {
        // A new scope for each text keeps the first message out of the comparison for the second.
        FlowTest::BlockScope scope{QString()};
        Engine::MProjectCharacter info{};
        EXPECT_FALSE(readDefinition(c.text, info));
        EXPECT_EQ(scope.errors(), c.message);
    }
}

} // namespace

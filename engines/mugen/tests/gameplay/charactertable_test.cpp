// The character table: references to paths, palette reservations and the pre-cache that
// the game never turns on.
#include "engine/gameplay/character/mcharacters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Engine::MCharacters;

struct PathCase
{
    const char* reference;
    const char* folder;
    const char* file;
};

TEST(CharacterTable, ReferencesGiveFolderAndDefinition)
{
    // A bare name serves as folder and file, and .def is added where it is absent in any case. A
    // leading slash keeps the path as it is, without chars/. A backslash parts folder from file
    // too and stays in the result. An archive takes the folder's place without a closing slash and
    // lends its name to the DEF unless one follows the colon.
    const PathCase cases[] = {
        {"kfm", "chars/kfm/", "kfm.def"},
        {"kfm/kfm.def", "chars/kfm/", "kfm.def"},
        {"kfm/other", "chars/kfm/", "other.def"},
        {"kfm/KFM.DEF", "chars/kfm/", "KFM.DEF"},
        {"kfm.zip", "chars/kfm.zip", "kfm.def"},
        {"abc.zip", "chars/abc.zip", "abc.def"},
        {"pack.zip:kfm.def", "chars/pack.zip", "kfm.def"},
        {"/games/x/x.def", "/games/x/", "x.def"},
        {"a\\b.def", "chars/a\\", "b.def"},
        {".def", "chars/.def/", ".def.def"},
    };
    for (const PathCase& c : cases) {
        char folder[512];
        char file[512];
        MCharacters::defFilePaths(c.reference, folder, file);
        EXPECT_STREQ(folder, c.folder) << c.reference;
        EXPECT_STREQ(file, c.file) << c.reference;
    }
}

TEST(CharacterTable, LongReferencesStayInTheirBuffers)
{
    // Building a std::string from each buffer also needs the terminator to be within reach.
    const std::string reference(2000, 'a');
    char folder[512];
    char file[512];
    MCharacters::defFilePaths(reference.c_str(), folder, file);
    EXPECT_LT(std::string(folder).size(), 512u);
    EXPECT_LT(std::string(file).size(), 512u);
}

TEST(CharacterTable, PaletteReservations)
{
    MCharacters table;
    ASSERT_TRUE(table.init());
    table.count = 1;
    Engine::MCharacter& entry = table.chars[0];
    // Bits 0 to 11 without bit 3, which is 0xFF7: one bit for each palette, set while it is free.
    entry.availablePalettes = entry.freePalettes = 0xFFF & ~(1u << 3);
    EXPECT_EQ(table.reservePalette(0, 2), 2);
    // Palette 2 is taken by now, so the same request gets 8, and then 0 once 8 is taken too.
    EXPECT_EQ(table.reservePalette(0, 2), 8);
    EXPECT_EQ(table.reservePalette(0, 2), 0);
    // Palette 3 is not the character's: giving it back changes nothing.
    const std::uint32_t free = entry.freePalettes;
    table.unreservePalette(0, 3);
    EXPECT_EQ(entry.freePalettes, free);
    table.unreservePalette(0, 8);
    EXPECT_EQ(entry.freePalettes, free | 1u << 8);
    entry.freePalettes = 0;
    // With no bit free the answer is 0 as well and the mask stays 0, so a result of 0 alone does
    // not prove a reservation.
    EXPECT_EQ(table.reservePalette(0, 5), 0);
    EXPECT_EQ(entry.freePalettes, 0u);
}

TEST(CharacterTable, PreCacheStaysOff)
{
    MCharacters table;
    ASSERT_TRUE(table.init());
    ASSERT_TRUE(table.preCache.initialize(false));
    EXPECT_FALSE(table.preCache.enqueueChar(0));
    EXPECT_FALSE(table.preCache.isRunning());
    EXPECT_FALSE(table.preCache.isCancelled());
    // Nothing was queued or started, so these three have to return by themselves; a wait() for a
    // thread that never ran would hang here.
    table.preCache.abort();
    table.preCache.wait();
    table.preCache.finalize();
}

} // namespace

// Background music entries: the long and the short key forms, defaults and an empty file.
#include "engine/gameplay/background/mbgm.h"

#include "gameplay/bgtext.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Engine::MBGM;

// Each test selects the [Music] section of a small text, lets MBGM::parse read it and checks the
// fields. The caller either names all five keys or gives only the file key, from which the others
// are formed by adding a suffix such as ".volume". The return value tells whether a file was
// named, and the file name comes back in lower case.
TEST(BGM, ReadsTheStageKeys)
{
    BGTest::Text text("[Music]\nbgmusic = Sound/Pac Man.MP3\nbgmvolume = 80.5\nbgmloop = 0\n"
                      "bgmloopstart = 1200\nbgmloopend = 96000\n");
    ASSERT_TRUE(text.reader.selectSection("Music"));
    MBGM music;
    ASSERT_TRUE(music.parse(&text.reader, "bgmusic", "bgmvolume", "bgmloop", "bgmloopstart", "bgmloopend"));
    EXPECT_STREQ(music.file, "sound/pac man.mp3");
    EXPECT_FLOAT_EQ(music.volume, 80.5f);
    EXPECT_EQ(music.loop, 0);
    EXPECT_EQ(music.loopStart, 1200);
    EXPECT_EQ(music.loopEnd, 96000);
}

// Given "title.bgm" alone, the volume is looked up as "title.bgm.volume". Values that are no
// numbers, such as "loud" and "x", give the same 100 and 1 as missing keys.
TEST(BGM, ShortFormDefaultsAndBadNumbers)
{
    struct Case
    {
        const char* section;
        float volume;
        int loop;
        int loopStart;
    } const cases[] = {
        {"[Music]\ntitle.bgm = a.ogg\n", 100, 1, -1},
        {"[Music]\ntitle.bgm = a.ogg\ntitle.bgm.volume = loud\ntitle.bgm.loop = x\n", 100, 1, -1},
        {"[Music]\ntitle.bgm = a.ogg\ntitle.bgm.volume = 50\ntitle.bgm.loopstart = 7\n", 50, 1, 7},
    };
    for (const Case& c : cases) {
        BGTest::Text text(c.section);
        ASSERT_TRUE(text.reader.selectSection("Music"));
        MBGM music;
        ASSERT_TRUE(music.parse(&text.reader, "title.bgm")) << c.section;
        EXPECT_STREQ(music.file, "a.ogg");
        EXPECT_FLOAT_EQ(music.volume, c.volume) << c.section;
        EXPECT_EQ(music.loop, c.loop) << c.section;
        EXPECT_EQ(music.loopStart, c.loopStart) << c.section;
        // No case sets an end point, so -1 stands for a loop end that was not given.
        EXPECT_EQ(music.loopEnd, -1) << c.section;
    }
}

TEST(BGM, EmptyOrMissingFileKeepsTheOtherFields)
{
    for (const char* section : {"[Music]\nbgm =\nbgm.volume = 20\n", "[Music]\nbgm.volume = 20\n"}) {
        BGTest::Text text(section);
        ASSERT_TRUE(text.reader.selectSection("Music"));
        MBGM music;
        // Old values are put in first to show what a failed parse touches: the name is cleared,
        // while volume stays 70 although the text says 20.
        std::strcpy(music.file, "old.mp3");
        music.volume = 70;
        music.loop = 0;
        EXPECT_FALSE(music.parse(&text.reader, "bgm"));
        EXPECT_STREQ(music.file, "");
        EXPECT_FLOAT_EQ(music.volume, 70);
        EXPECT_EQ(music.loop, 0);
    }
}

TEST(BGM, LongFileNamesAreCut)
{
    const QByteArray name(700, 'A');
    BGTest::Text text("[Music]\nbgm = " + name + "\n");
    ASSERT_TRUE(text.reader.selectSection("Music"));
    MBGM music;
    ASSERT_TRUE(music.parse(&text.reader, "bgm"));
    // A name of 700 characters is cut to 511 and still terminated, and parse still reports
    // success.
    EXPECT_EQ(std::strlen(music.file), 511u);
    EXPECT_EQ(music.file[0], 'a');
}

} // namespace

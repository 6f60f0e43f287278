// The screen records as the screenpack and the fight screen definition give them.
#include "engine/platform/mfile.h"
#include "engine/platform/mtextfile.h"
#include "engine/screens/mfightscreen.h"
#include "engine/screens/mmenuitem.h"
#include "engine/screens/mscreenrecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using Engine::MMenuItem;

// A definition text in memory with its first section current.
class Text
{
public:
    // Puts the text in a heap buffer, opens it as a file and loads the sections from that. The
    // buffer is released right after load(), so later reads through m_text must not depend on it.
    explicit Text(const std::string& text)
    {
        void* copy = std::malloc(text.size());
        std::memcpy(copy, text.data(), text.size());
        m_file.open(copy, text.size(), false);
        m_text.load(m_file, 0);
        std::free(copy);
        // The records read their keys from the current section, so this has to follow load() and
        // come before any parse().
        m_text.setCurrentSection(0);
    }
    // Hands out a reference into this object, which therefore has to outlive the parse() it is
    // passed to.
    Engine::MTextFile& operator*() { return m_text; }

private:
    // Declared before m_text, so it is built first and destroyed last, and the text never outlasts
    // its file.
    Engine::MFile m_file;
    Engine::MTextFile m_text;
};

TEST(MenuItem, TheFirstSourceKeyDecidesTheKind)
{
    // A sprite needs two numbers, so "5" alone is passed over and the next source key decides. The
    // display time defaults to -2 for an animation and 1 otherwise; a given value counts for the
    // animation but not for the text. An item with no source key makes parse() return false.
    const struct
    {
        const char* lines;
        MMenuItem::Kind kind;
        int displayTime;
    } cases[] = {
        {"i.spr = 5,1\ni.anim = 20", MMenuItem::Sprite, 1},
        {"i.spr = 5\ni.anim = 20", MMenuItem::Animation, -2},
        {"i.spr = 5\ni.font = 1,0,1", MMenuItem::Text, 1},
        {"i.font = 1,0,1\ni.displaytime = -2", MMenuItem::Text, 1},
        {"i.anim = 3\ni.displaytime = 40", MMenuItem::Animation, 40},
        {"i.offset = 3,4", MMenuItem::None, 1},
    };
    for (const auto& c : cases) {
        Text text(std::string("[S]\n") + c.lines + "\n");
        MMenuItem item;
        EXPECT_EQ(item.parse(*text, "i", 0), c.kind != MMenuItem::None) << c.lines;
        EXPECT_EQ(item.kind, c.kind) << c.lines;
        EXPECT_EQ(item.displayTime, c.displayTime) << c.lines;
    }
}

TEST(MenuItem, AFontItemOfThreeNumbersKeepsTheDefaultColour)
{
    // The doubled backslash puts a backslash and a t into the definition, and the parser turns
    // them into a real tab. The font line has no colour numbers, so red keeps its neutral 256.
    Text text("[S]\ni.font = 1,0,1\ni.text = \"A\\tB\"\n");
    MMenuItem item;
    ASSERT_TRUE(item.parse(*text, "i", 0));
    EXPECT_EQ(item.fontItem.font, 1);
    EXPECT_EQ(item.fontItem.alignment, 1);
    EXPECT_EQ(item.fontItem.red, 256);
    EXPECT_STREQ(item.text, "A\tB");
}

TEST(MenuItem, TextWrapAndOtherKeys)
{
    // The values mix upper and lower case and still map to none 0, char 1 and word 2.
    const struct
    {
        const char* wrap;
        int expected;
    } cases[] = {{"Word", 2}, {"none", 0}, {"Char", 1}};
    for (const auto& c : cases) {
        Text text(std::string("[S]\ni.spr = 1,2\ni.textwrap = ") + c.wrap + "\ni.layerno = 2\ni.window = 1,2,3,4\n");
        MMenuItem item;
        item.parse(*text, "i", 1);
        EXPECT_EQ(item.textWrap, c.expected) << c.wrap;
        EXPECT_EQ(item.layer, 2);
        EXPECT_EQ(item.window[3], 4);
    }
}

TEST(MenuItem, EveryReadGivesANewExplodId)
{
    Text text("[S]\ni.spr = 1,2\n");
    MMenuItem item;
    item.parse(*text, "i", 0);
    const int first = item.explodId;
    // The same item reads the same text again, so the id must come from the act of reading and not
    // from the contents.
    item.parse(*text, "i", 0);
    EXPECT_NE(item.explodId, first);
    // With null for its pointers, explod() has nothing to work on and answers -1.
    EXPECT_EQ(item.explod(nullptr, nullptr, nullptr, nullptr, 0, 0), -1);
}

TEST(FontItem, AFontOutsideTheTenSlotsIsNone)
{
    // Slots run from 0 to 9, so 10 is the first number past the end and -3 lies below the start.
    // parse() still returns true, because the key was there, and the font becomes -1.
    for (const char* value : {"10,0,0", "-3,0,0"}) {
        Text text(std::string("[S]\nf = ") + value + "\n");
        Engine::MFontItem font;
        EXPECT_TRUE(font.parse(*text, "f"));
        EXPECT_EQ(font.font, -1) << value;
    }
}

TEST(TitleScreen, NamesAndDefaults)
{
    // Only a few keys are given. Missing ones take defaults, such as "VS Mode" for the second item
    // or -1 for a sound group, and the negative fade-in time is raised to 1.
    Text text("[Title Info]\nmenu.itemname.exit = \"\"\nmenu.itemname.arcade = ARCADE\nfadein.time = -4\n");
    Engine::MTitleScreen title{};
    title.parse(*text);
    EXPECT_STREQ(title.itemNames[0], "ARCADE");
    EXPECT_STREQ(title.itemNames[1], "VS Mode");
    EXPECT_STREQ(title.itemNames[10], "");
    EXPECT_EQ(title.fadeInTime, 1);
    EXPECT_EQ(title.menuPos.x, 159);
    EXPECT_EQ(title.itemSpacing.y, 13);
    EXPECT_EQ(title.visibleItems, 5);
    EXPECT_TRUE(title.boxCursorVisible);
    EXPECT_EQ(title.cursorMoveSnd.group, -1);
}

TEST(VersusScreen, PortraitsWithoutKeysAreTheBigPortraits)
{
    Text text("[VS Screen]\ntime = 150\np1.pos = 20,30\np2.pos = 300,30\np2.scale = 2,2\n");
    Engine::MVersusScreen versus{};
    versus.parse(*text);
    // No stop time is given, so the background stops with the screen's own time of 150.
    EXPECT_EQ(versus.bgStopTime, 150);
    for (int side = 0; side < 2; ++side) {
        // Neither side has a portrait key, so both fall back to sprite 9000,1, with the second
        // side turned to face left. The side's own pos and scale become the portrait's offset and
        // scale.
        const MMenuItem& portrait = versus.sides[side].portrait;
        EXPECT_EQ(portrait.kind, MMenuItem::Sprite);
        EXPECT_EQ(portrait.spriteGroup, 9000);
        EXPECT_EQ(portrait.spriteIndex, 1);
        EXPECT_EQ(portrait.facing, side == 0 ? 1 : -1);
    }
    EXPECT_EQ(versus.sides[1].portrait.offset.x, 300.0f);
    EXPECT_EQ(versus.sides[1].portrait.scale.x, 2.0f);
}

TEST(DemoMode, TheTitleWaitNeedsTheDemo)
{
    for (const char* enabled : {"0", "1"}) {
        Text text(std::string("[Demo Mode]\nenabled = ") + enabled + "\ntitle.waittime = 600\n");
        Engine::MDemoMode demo{};
        // A value that parse() would not produce from this text, so it shows whether the wait was
        // written: it stays -1 with the demo off and becomes 600 with it on.
        demo.titleWaitTime = -1;
        demo.parse(*text);
        EXPECT_EQ(demo.titleWaitTime, enabled[0] == '1' ? 600 : -1);
    }
}

TEST(FightScreenParts, AOneTeamComboMirrorsForTheOtherTeam)
{
    Text text("[Combo]\npos = 10,80\nstart.x = -40\ncounter.font = 2,0,1\n");
    Engine::MCombo combo{};
    combo.parse(*text);
    // Mirrored on a 320-wide screen, whose last column is 319: 319 - 10 = 309 for the position and
    // 319 + 40 = 359 for the start. The height does not change.
    const Engine::MCombo other = combo.mirrored(320);
    EXPECT_EQ(other.pos.x, 309);
    EXPECT_EQ(other.pos.y, 80);
    EXPECT_EQ(other.startX, 359);
    EXPECT_EQ(other.counter.fontItem.bank, 1);
    EXPECT_STREQ(combo.counterFormat, "%i");
}

TEST(FightScreenParts, ATwoTeamComboHasNoDefaults)
{
    Text text("[Combo]\nteam1.pos = 5,6\nteam2.displaytime = 20\n");
    Engine::MCombo first{};
    Engine::MCombo second{};
    // The second argument picks the team whose keys are read. Team 1 has no display time in the
    // text, so it stays at the 0 it started with, and team 2's 20 does not reach it.
    first.parse(*text, 1);
    second.parse(*text, 2);
    EXPECT_EQ(first.pos.x, 5);
    EXPECT_EQ(first.displayTime, 0);
    EXPECT_EQ(second.displayTime, 20);
}

TEST(FightScreenParts, RoundTimesAndTexts)
{
    // KO.time of 60 comes out as 70 for both the text and the sound. The round text loses its
    // doubled percent sign and keeps %i for the number to be filled in.
    Text text("[Round]\nKO.time = 60\nround.default.font = 1\nround.default.text = \"Round %%%i\"\nfight.spr = 1,1\n");
    auto round = std::make_unique<Engine::MRound>();
    round->parse(*text, 320, 240);
    EXPECT_EQ(round->koTextTime, 70);
    EXPECT_EQ(round->koSndTime, 70);
    EXPECT_STREQ(round->roundDefault.text, "Round %i");
    EXPECT_STREQ(round->koItem.text, "K.O");
    // Half of the 320 width passed to parse(), as the text gives the K.O. item no offset.
    EXPECT_EQ(round->koItem.offset.x, 160.0f);
    // The default text is filled in even though the item was given a sprite.
    EXPECT_STREQ(round->fightItem.text, "Fight!");
    EXPECT_EQ(round->matchWins, 2);
    EXPECT_EQ(round->overTime, 150);
}

TEST(FightScreenParts, WinIconsAndFaces)
{
    Text text("[WinIcon]\nuseiconupto = 12\np1.bg.spr = 1,1\np1.bg0.spr = 2,2\n");
    auto icons = std::make_unique<Engine::MWinIcon>();
    icons->parse(*text);
    // Limited to 9, though the text asks for 12.
    EXPECT_EQ(icons->useIconUpTo, 9);
    // Both keys aim at the first background: bg0 comes first with 2,2, then bg with 7,7, and group
    // 7 is the one kept.
    Text face("[Face]\np1.bg0.spr = 2,2\np1.bg.spr = 7,7\n");
    auto faces = std::make_unique<Engine::MFacePx>();
    faces->parse(*face, 1);
    // One object takes both sides in turn, so the second read must leave the first side's entries
    // and facing as they were.
    faces->parse(*face, 2);
    EXPECT_EQ(faces->entries[0].bg[0].spriteGroup, 7);
    EXPECT_EQ(faces->facing[0], 1);
    EXPECT_EQ(faces->facing[1], -1);
}

} // namespace

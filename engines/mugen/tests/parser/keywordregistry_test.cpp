/*
 * Pins down the numbers the parser library gives to words, versions, file kinds and built-in
 * parameters. The KeywordRegistry tests share a fixture that holds an MCodeFile and go from word
 * to id, from id to word and through adding words. The remaining tests need no object, as they
 * call static functions of MCodeFile and compare static MParamInfo records.
 */
#include "parser/mcodefile.h"
#include "parser/mparaminfo.h"

#include <gtest/gtest.h>

namespace {

// A registry of the built-in words only.
class KeywordRegistry : public ::testing::Test
{
protected:
    // Built with an empty descriptor path. gtest makes a new fixture object per test, so words
    // added in one test are not there in the next.
    MCodeFile file{QString()};
};

TEST_F(KeywordRegistry, BuiltinTableSize)
{
    EXPECT_EQ(file.keywordCount(), 316);
}

TEST_F(KeywordRegistry, WordsToIds)
{
    // A word with an index packs three parts: the entry's number, the index from bit 21 up, and
    // the flag 0x40000000. trigger3 is 57 | 0x600000 | 0x40000000 = 0x40600039. The largest index
    // is 511, because 512 << 21 is 0x40000000, the flag itself. `fightfx.sff` and `fightfx.air`
    // are entries of their own, unlike `font2.height`, where the index sits inside the word.
    const struct {
        const char* word;
        uint id;
    } cases[] = {
        {"statedef", 0x20003},
        {"StateDef", 0xFFFFFFFF}, // the caller lower-cases
        {"trigger*", 0xFFFFFFFF}, // patterns cannot be written
        {"trigger3", 57 | 3u << 21 | 0x40000000},
        {"trigger10", 57 | 10u << 21 | 0x40000000},
        {"pal3", 75 | 3u << 21 | 0x40000000},
        {"font2.height", 84 | 2u << 21 | 0x40000000},
        {"p1startx", 164},
        {"nosuchword", 0xFFFFFFFF},
        {"", 0xFFFFFFFF},
        {"pal511", 75 | 511u << 21 | 0x40000000},
        {"pal512", 0xFFFFFFFF}, // the index would run into the flag bits
        {"pal1024", 0xFFFFFFFF},
        {"pal99999999999999999999", 0xFFFFFFFF},
        {"fightfx.sff", 87},
        {"fightfx.air", 88},
        {"fightfx", 31},
        {"trans", 0x2007B},
        {"null", 0xA002B},
        {"anim", 0xC002C},
    };
    for (const auto& c : cases)
        EXPECT_EQ(file.keyIntFromLowerCase(QString::fromLatin1(c.word)), c.id) << c.word;
}

TEST_F(KeywordRegistry, NonAsciiDigitsAreAnIndex)
{
    // Arabic-Indic digit three.
    EXPECT_EQ(file.keyIntFromLowerCase(QStringLiteral("pal") + QChar(0x0663)), 75 | 3u << 21 | 0x40000000);
}

TEST_F(KeywordRegistry, PublicLookupLowerCases)
{
    // The same spelling gives 0xFFFFFFFF through keyIntFromLowerCase, which leaves the
    // lower-casing to its caller.
    EXPECT_EQ(file.keyIntFromKeyword(QStringLiteral("StateDef")), 0x20003u);
}

TEST_F(KeywordRegistry, IdsToWords)
{
    // The low number alone does not identify a word: 0x2002C is AllPalFX, but 0x4002C, 0x8002C and
    // 0xC002C are Anim. With 0x80000000 set, the index is appended in parentheses, as in Info(5);
    // with 0x40000000 it is put into the pattern, as in font2.height. An unknown number gives an
    // empty word, so only `(7)` is left in the first form and nothing in the second.
    const struct {
        uint id;
        const char* word;
    } cases[] = {
        {0x8002B, "Null"},
        {0x2002C, "AllPalFX"},
        {0x40010, "OptionBGDef"},
        {0x40000, "BG"},
        {0x80000, "BGCtrl"},
        {0x8000F, "BGCtrlDef"},
        {0x8002D, "VelSet"},
        {0x2002D, "VelSet"},
        {0xA002D, "VelSet"},
        {0x4002C, "Anim"},
        {0x8002C, "Anim"},
        {0xC002C, "Anim"},
        {1 | 0x80000000 | 5u << 21, "Info(5)"},
        {57 | 3u << 21 | 0x40000000, "trigger3"},
        {84 | 2u << 21 | 0x40000000, "font2.height"},
        {31, "FightFx"},
        {5000 | 0x80000000 | 7u << 21, "(7)"},
        {5000 | 0x40000000 | 7u << 21, ""},
        {5000, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(file.keywordFromKeyInt(c.id), QString::fromLatin1(c.word)) << std::hex << c.id;
}

TEST_F(KeywordRegistry, NewWordsCountUpwards)
{
    // The steps depend on their order. The second argument picks one of two number series, 0x20084
    // onwards for true and 195 onwards for false. Adding a known word in other letter case returns
    // its old id and keeps the first spelling, and a null word is refused with 0xFFFFFFFF.
    EXPECT_EQ(file.addKeyword(QStringLiteral("MyController"), true), 0x20084u);
    EXPECT_EQ(file.addKeyword(QStringLiteral("Other"), true), 0x20085u);
    EXPECT_EQ(file.addKeyword(QStringLiteral("MYCONTROLLER"), true), 0x20084u);
    EXPECT_EQ(file.keywordFromKeyInt(0x20084), QStringLiteral("MyController"));
    EXPECT_EQ(file.addKeyword(QStringLiteral("plainword"), false), 195u);
    EXPECT_EQ(file.addKeyword(QStringLiteral("plainword2"), false), 196u);
    EXPECT_EQ(file.addKeyword(QString(), false), 0xFFFFFFFFu);
}

TEST_F(KeywordRegistry, RegisterMasksTheId)
{
    // Bits 30 and 31 are the index flags and may not become part of a stored id, so 0xC0020099 is
    // kept as 0x20099.
    file.registerKeyword(QStringLiteral("Extra"), 0xC0000000 | 0x20099);
    EXPECT_EQ(file.keyIntFromKeyword(QStringLiteral("extra")), 0x20099u);
}

TEST(Versions, Decode)
{
    // After `vel` the code is 0x04000000 with the three numbers at bits 20, 15 and 0, missing ones
    // counting as 0: 0.1.0 adds 1 << 15 = 0x8000, and 15.31.32767 fills all 24 bits. Other texts
    // must match exactly, letter case included; if not, the second argument, here 0x12345678,
    // comes back.
    const struct {
        const char* text;
        quint32 code;
    } cases[] = {
        {"vel0.1.0", 0x04008000},
        {"vel1", 0x04100000},
        {"vel", 0x04000000},
        {"vel15.31.32767", 0x04FFFFFF},
        {"1.1", 0x03000000},
        {"1.0", 0x02000000},
        {"WinBeta", 0x01000000},
        {"DOSBeta", 0},
        {"1.10", 0x12345678},
        {"winbeta", 0x12345678},
        {"", 0x12345678},
    };
    for (const auto& c : cases) {
        // Needs a name of its own, since a QStringRef only points to the string it is made from.
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(MCodeFile::decodeVersion(QStringRef(&text), 0x12345678), c.code) << c.text;
    }
}

TEST(Versions, Names)
{
    // The top byte selects the name, and for 4 the lower 24 bits are unpacked again into three
    // numbers. Top bytes 5 and 7 both give the text for an unknown version.
    EXPECT_EQ(MCodeFile::versionName(0x04008000), QStringLiteral("Velmora 0.1.0"));
    EXPECT_EQ(MCodeFile::versionName(0x04FFFFFF), QStringLiteral("Velmora 15.31.32767"));
    EXPECT_EQ(MCodeFile::versionName(0), QStringLiteral("DOS M.U.G.E.N beta"));
    EXPECT_EQ(MCodeFile::versionName(0x01000000), QStringLiteral("Win/Linux M.U.G.E.N beta"));
    EXPECT_EQ(MCodeFile::versionName(0x02000000), QStringLiteral("M.U.G.E.N 1.0"));
    EXPECT_EQ(MCodeFile::versionName(0x03000000), QStringLiteral("M.U.G.E.N 1.1"));
    EXPECT_EQ(MCodeFile::versionName(0x05000000), QStringLiteral("Unknown / not set"));
    EXPECT_EQ(MCodeFile::versionName(0x07000000), QStringLiteral("Unknown / not set"));
}

TEST(Versions, FileKinds)
{
    // The match is case-sensitive, and an unknown or null name gives -1.
    EXPECT_EQ(MCodeFile::decodeFile(QStringLiteral("motif")), 3);
    EXPECT_EQ(MCodeFile::decodeFile(QStringLiteral("Motif")), -1);
    EXPECT_EQ(MCodeFile::decodeFile(QStringLiteral("config")), 7);
    EXPECT_EQ(MCodeFile::decodeFile(QStringLiteral("state")), 10);
    EXPECT_EQ(MCodeFile::decodeFile(QString()), -1);
}

TEST(BuiltinParams, Records)
{
    EXPECT_EQ(MParamInfo::typeParam.type, 7);
    EXPECT_TRUE(MParamInfo::typeParam.required);
    EXPECT_EQ(MParamInfo::timeParam.optional[1], MOptionalValue::Previous);
    EXPECT_EQ(MParamInfo::timeParam.optional[2], MOptionalValue::Default);
    // The flags word holds a number from bit 8 up beside MaxFlag: 10 << 8 is 0xA00 and 12 << 8 is
    // 0xC00.
    EXPECT_EQ(MParamInfo::ctrlIDParam.flags, MParamInfo::MaxFlag | 10u << 8);
    EXPECT_EQ(MParamInfo::palDefParam.flags, MParamInfo::MaxFlag | 12u << 8);
    // The two lists differ only in the leading 131. QVector compares element by element, so the
    // order counts too.
    EXPECT_EQ(MParamInfo::transParam.list, (QVector<uint>{132, 133, 134, 135, 136}));
    EXPECT_EQ(MParamInfo::transParam10.list, (QVector<uint>{131, 132, 133, 134, 135, 136}));
}

} // namespace

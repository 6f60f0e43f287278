// A character's constants file: required keys, scaled defaults, clamps and quotes.
#include "engine/gameplay/character/mcharacterdata.h"

#include "gameplay/charactertext.h"
#include "gameplay/damagedcopies.h"

#include "support/fixturefiles.h"
#include "support/kvtest.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Engine::MCharacterData;

// The texts of four sections, which parse without error when joined in this order. Each ends with
// a newline, so a test can append a key to Data and have it read as part of [Data], or leave out a
// section to provoke a failure.
const QByteArray Data = "[Data]\nlife=1000\nattack=100\ndefence=100\nairjuggle=15\nfall.defence_up=50\nliedown.time=60\n";
const QByteArray Size = "[Size]\nground.back=15\nground.front=16\nair.back=12\nair.front=12\n";
// jump.neu carries two numbers: the first is read as jumpNeu (0) and the second as jumpY (-8.4).
// jump.fwd carries one, read as jumpFwd.
const QByteArray Velocity = "[Velocity]\njump.neu=0,-8.4\njump.fwd=2.5\n";
const QByteArray Movement = "[Movement]\nyaccel=.44\nstand.friction=.85\ncrouch.friction=.82\n";

struct Character
{
    // The width has to be set before parse, because the defaults of absent keys are scaled by it
    // while the text is read.
    explicit Character(double localWidth = 320) : data(new MCharacterData)
    {
        data->coordinateWidth = localWidth;
    }
    bool parse(const QByteArray& text)
    {
        CharacterText file(text);
        return data->parseConstants(file.get());
    }
    Engine::MReleased<MCharacterData> data;
};

TEST(Constants, ReadsTheFourSections)
{
    Character c;
    ASSERT_TRUE(c.parse(Data + Size + Velocity + Movement));
    const Engine::MCharacterConstants& k = c.data->constants;
    EXPECT_EQ(k.life, 1000);
    // The text has no power key, so 3000 is the default. The values of koEcho, intPersistIndex,
    // xscale and volumeScale below are defaults in the same way.
    EXPECT_EQ(k.power, 3000);
    // The key fall.defence_up=50 becomes a factor on damage: 100 / (100 + 50), about 0.667.
    EXPECT_FLOAT_EQ(k.fallDefenceMul, 100.0f / 150.0f);
    EXPECT_EQ(k.groundFront, 16);
    EXPECT_FLOAT_EQ(k.jumpNeu, 0);
    EXPECT_FLOAT_EQ(k.jumpY, -8.4f);
    EXPECT_FLOAT_EQ(k.jumpFwd, 2.5f);
    EXPECT_FLOAT_EQ(k.yaccel, 0.44f);
    EXPECT_EQ(k.koEcho, 1);
    EXPECT_EQ(k.intPersistIndex, 60);
    EXPECT_FLOAT_EQ(k.xscale, 1);
    EXPECT_DOUBLE_EQ(c.data->volumeScale, 100.0);
    EXPECT_EQ(c.data->quoteCount, 0);
}

TEST(Constants, DefaultsScaleToTheLocalCoordinates)
{
    Character c(640);
    ASSERT_TRUE(c.parse(Data + Size + Velocity + Movement));
    const Engine::MCharacterConstants& k = c.data->constants;
    // A width of 640 is twice the usual 320, so distances and sizes missing from the text come out
    // doubled: 320 here stands for 160 at the usual width.
    EXPECT_EQ(k.attackDist, 320);
    EXPECT_EQ(k.projAttackDist, 180);
    EXPECT_EQ(k.height, 120);
    EXPECT_EQ(k.headPos[0], -10);
    EXPECT_EQ(k.headPos[1], -10);
    EXPECT_EQ(k.midPos[1], -10);
    EXPECT_EQ(k.attackZWidth[0], 8);
    EXPECT_FLOAT_EQ(k.downBounceOffset[1], 40);
    // The expected value widens the float 0.35 to double before doubling it, so it carries the
    // same rounding as a default kept as a float.
    EXPECT_FLOAT_EQ(k.airGethitAirrecoverYaccel, float(double(0.35f) * 2));
}

// One text and the message it must produce. The clamp test looks for the message somewhere in the
// log, while the failure test compares it with the whole error text.
struct ClampCase
{
    QByteArray data;
    const char* message;
};

TEST(Constants, ClampsLogWhatTheyChanged)
{
    // Each text breaks one limit and keeps the required keys, so the clamp is the only thing put
    // to the test. Entries 0, 1 and 4 are used again by index below, so a new case belongs at the
    // end.
    const ClampCase cases[] = {
        {"[Data]\nlife=0\nattack=100\ndefence=100\nairjuggle=15\nfall.defence_up=50\nliedown.time=60\n",
         "Clamping 'life' to minimum allowed value '1'!"},
        {Data + "ko.echo=5\n", "Clamping 'ko.echo' to maximum allowed value '1'!"},
        {Data + "IntPersistIndex=99\n", "Clamping 'IntPersistIndex' to maximum allowed value '60'!"},
        {Data + "FloatPersistIndex=-3\n", "Clamping 'FloatPersistIndex' to minimum allowed value '0'!"},
        {"[Data]\nlife=1\nattack=1\ndefence=1\nairjuggle=1\nfall.defence_up=-100\nliedown.time=1\n",
         "Clamping 'fall.defence_up' to minimum allowed value '0'!"},
    };
    for (const ClampCase& clamp : cases) {
        Character c;
        Reports reports;
        // A clamp is no failure: parse still returns true, and the changed value shows only in the
        // log.
        EXPECT_TRUE(c.parse(clamp.data + Size + Velocity + Movement)) << clamp.data.constData();
        EXPECT_NE(Reports::log().find(clamp.message), std::string::npos) << clamp.message;
    }
    Character c;
    ASSERT_TRUE(c.parse(cases[0].data + Size + Velocity + Movement));
    EXPECT_EQ(c.data->constants.life, 1);
    Character echo;
    ASSERT_TRUE(echo.parse(cases[1].data + Size + Velocity + Movement));
    EXPECT_EQ(echo.data->constants.koEcho, 1);
    // A defence bonus of -100 or less would divide by zero or flip the factor.
    Character fall;
    ASSERT_TRUE(fall.parse(cases[4].data + Size + Velocity + Movement));
    // The bonus of -100 is raised to 0 before the factor is computed, giving 100 / (100 + 0) = 1.
    EXPECT_FLOAT_EQ(fall.data->constants.fallDefenceMul, 1.0f);
}

TEST(Constants, MissingSectionsAndKeysFail)
{
    // Each text lacks one whole section or some required keys of one section. The second leaves
    // out liedown.time, for example, and the last has yaccel but no friction values.
    const ClampCase cases[] = {
        {Size + Velocity + Movement, "Can't access [Data]\n"},
        {"[Data]\nlife=1\nattack=1\ndefence=1\nairjuggle=1\nfall.defence_up=0\n" + Size + Velocity + Movement,
         "Can't load Data constants\n"},
        {Data + Velocity + Movement, "Can't access [Size]\n"},
        {Data + "[Size]\nground.back=1\n" + Velocity + Movement, "Can't load Size constants\n"},
        {Data + Size + Movement, "Can't access [Velocity]\n"},
        {Data + Size + Velocity, "Can't access [Movement]\n"},
        {Data + Size + Velocity + "[Movement]\nyaccel=1\n", "Can't load movement constants\n"},
    };
    for (const ClampCase& failure : cases) {
        Character c;
        Reports reports;
        EXPECT_FALSE(c.parse(failure.data));
        // The whole error text is compared, so a second message after the first failure would also
        // fail the test.
        EXPECT_EQ(reports.errors(), failure.message);
    }
}

TEST(Constants, QuotesCountThosePresent)
{
    Character c;
    ASSERT_TRUE(c.parse(Data + Size + Velocity + Movement
                        + "[Quotes]\nvictory1 = \"First \\\"win\\\"\"\nvictory7 = \"Seventh\"\n"));
    // The count is the number of quotes found, not the highest number used: victory1 and victory7
    // give 2. Each quote is stored at the index in its key, and the slots between stay empty.
    EXPECT_EQ(c.data->quoteCount, 2);
    ASSERT_TRUE(c.data->victoryQuotes[1]);
    EXPECT_STREQ(c.data->victoryQuotes[1].get(), "First \"win\"");
    EXPECT_STREQ(c.data->victoryQuotes[7].get(), "Seventh");
    EXPECT_FALSE(c.data->victoryQuotes[0]);
}

// A name relative to a folder, each part matched ignoring case; empty when absent.
QString resolved(QString folder, const QString& name)
{
    // Both slashes and backslashes separate parts, and empty parts are dropped, so "a//b" gives a
    // and b. An empty name has no parts and returns the folder unchanged.
    for (const QString& part : name.split(QRegularExpression("[/\\\\]"), Qt::SkipEmptyParts)) {
        const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        const auto match = std::find_if(entries.begin(), entries.end(),
                                        [&](const QString& e) { return e.compare(part, Qt::CaseInsensitive) == 0; });
        if (match == entries.end())
            return {};
        // The name found on disk is appended rather than the one asked for, so the path also opens
        // on a file system that distinguishes case.
        folder += "/" + *match;
    }
    return folder;
}

// The constants file each character DEF of both sets names.
std::vector<std::string> constantsFiles()
{
    // The value ends before a semicolon or the line's end, and the lazy match leaves trailing
    // blanks out: "cns = kfm.cns ; constants" captures "kfm.cns".
    const QRegularExpression key(QStringLiteral("^[ \\t]*cns[ \\t]*=[ \\t]*([^;\\r\\n]*?)[ \\t]*(;.*)?$"),
                                 QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    std::vector<std::string> files;
    for (const std::string& def : EngineTest::fixtureFiles({"*.def"})) {
        const QString path = QString::fromStdString(def);
        // Latin-1 maps each byte to one character, so text in any encoding can be searched. Only
        // the first cns line counts.
        const QRegularExpressionMatch m = key.match(QString::fromLatin1(KVTest::readFile(path)));
        if (!path.contains("/chars/") || !m.hasMatch())
            continue;
        const QString cns = resolved(QFileInfo(path).path(), m.captured(1));
        if (!cns.isEmpty())
            files.push_back(cns.toStdString());
    }
    return files;
}

TEST(Constants, EveryCharacterNamesItsConstants)
{
    // With an empty list the parameterized tests below would have no cases and nothing would fail,
    // so a minimum is required here.
    EXPECT_GE(constantsFiles().size(), 40u);
}

class ConstantsContent : public testing::TestWithParam<std::string>
{
};

TEST_P(ConstantsContent, ParsesWithoutError)
{
    Character c;
    Reports reports;
    EXPECT_TRUE(c.parse(KVTest::readFile(QString::fromStdString(GetParam())))) << reports.errors();
    // Checked besides the return value, since parse could succeed and still report an error.
    EXPECT_EQ(reports.errors(), "");
}

// Truncated and damaged copies: read, or refused with a message.
TEST_P(ConstantsContent, SurvivesDamage)
{
    // The damage is seeded with the file's size, so a failing copy comes up again on the next run.
    for (const QByteArray& damaged : GameplayTest::damagedCopies(KVTest::readFile(QString::fromStdString(GetParam())))) {
        Character c;
        Reports reports;
        if (!c.parse(damaged))
            EXPECT_FALSE(reports.errors().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ConstantsContent, testing::ValuesIn(constantsFiles()), EngineTest::fixtureTestName);

// Lines are read 16383 characters at a time: a megabyte comment is skipped, a megabyte
// number is read from its first part and clamped.
TEST(Constants, MegabyteLinesAndZeroLocalCoordinates)
{
    const QByteArray rest = Size + Velocity + Movement;
    // The keys without their "[Data]" line, so that a long line can be put between the header and
    // the first key.
    const QByteArray keys = Data.mid(Data.indexOf('\n') + 1);
    {
        Character c;
        EXPECT_TRUE(c.parse("[Data]\n" + GameplayTest::megabyteLine(";") + keys + rest));
        EXPECT_EQ(c.data->constants.life, 1000);
    }
    {
        Character c;
        Reports reports;
        const QByteArray life = GameplayTest::megabyteLine("life=", '7');
        // Cutting keys after its first newline drops life=1000 and leaves the long number as the
        // only life. It still belongs to [Data], because rest begins with the next header.
        EXPECT_TRUE(c.parse("[Data]\n" + keys.mid(keys.indexOf('\n') + 1) + life + rest));
        EXPECT_GE(c.data->constants.life, 1);
    }
    // A width of zero must not make parse fail, although the defaults are scaled by it.
    Character zero(0);
    EXPECT_TRUE(zero.parse(Data + rest));
}

} // namespace

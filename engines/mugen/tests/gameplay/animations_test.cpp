// The AIR reader: timing, loop start, drawing columns, interpolation lines, box groups with
// their defaults and scale, the failures with their texts, every AIR of the fixture sets and
// damaged copies of them.
#include "gameplay/airtext.h"

#include "engine/gameplay/animation/mclsns.h"
#include "engine/support/criticalerror.h"
#include "support/fixturefiles.h"
#include "support/kvtest.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Engine::MAnimElement;
using Engine::MAnimations;
using Engine::MCLSN;
using Engine::MRenderPacket;
using GameplayTest::elementOf;
using GameplayTest::parseAir;

// Restores the box scale a test changed.
class ClsnScale
{
public:
    // The scale is a global that parsing applies to the boxes, so the object has to exist before
    // parseAir is called.
    ClsnScale(float x, float y) { Engine::g_clsnScale = {x, y}; }
    // Goes back to 1,1 and not to the value found, so these objects should not be nested. As a
    // destructor it also runs when an ASSERT leaves the test early, which keeps the scale out of
    // later tests.
    ~ClsnScale() { Engine::g_clsnScale = {1, 1}; }
};

std::string lastError()
{
    // A std::string makes the comparisons go by text, and the copy stays the same when a later
    // parse writes the buffer again.
    return Engine::g_lastError;
}

TEST(Animations, TimesGiveStartTimesDurationAndLoopStart)
{
    // Action 10 has its endless element in the middle, action 11 consists of one, and action 12
    // has plain times with a loop start before its second element.
    auto set = parseAir("[Begin Action 10]\n0,0, 0,0, 5\n0,1, 0,0, -1\n0,2, 0,0, 3\n"
                        "[Begin Action 11]\n1,0, 0,0, -1\n"
                        "[Begin Action 12]\n1,0, 0,0, 3\nLoopStart\n1,1, 0,0, 4\n1,2, 0,0, 2\n");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->count(), 3u);
    // Start times are running sums of the times as written, the -1 included: 0, then 5, then 5 - 1
    // = 4.
    const int starts[] = {0, 5, 4};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(elementOf(*set, 10, i)->startTime, starts[i]);
    // The -1 makes the duration -1 although an element with time 3 follows it; it is not a sum of
    // the times.
    EXPECT_EQ(set->action(10)->duration, -1);
    EXPECT_EQ(set->action(10)->elementCount, 3);
    EXPECT_EQ(set->action(11)->duration, -1);
    // Without a LoopStart line the loop goes back to the start of the action.
    EXPECT_EQ(set->action(11)->loopStartTime, 0);
    // 3 + 4 + 2 = 9. LoopStart stands after the first element, so the loop begins at time 3 and at
    // index 1, counted from zero.
    EXPECT_EQ(set->action(12)->duration, 9);
    EXPECT_EQ(set->action(12)->loopStartTime, 3);
    EXPECT_EQ(set->action(12)->loopStartElement, 1);
}

TEST(Animations, FirstOfTwoSectionsWinsAndEmptyActionsAreSkipped)
{
    auto set = parseAir("[Begin Action 5]\n1,2, 0,0, 7\n[Begin Action 6]\nLoopStart\n"
                        "[Begin Action 5]\n3,4, 0,0, 9\n[Begin Action 7]\n0,0, 0,0, 1\n");
    ASSERT_TRUE(set);
    // Group 1 and time 7 come from the first section; the second section for action 5 would give 3
    // and 9.
    EXPECT_EQ(elementOf(*set, 5, 0)->group, 1);
    EXPECT_EQ(elementOf(*set, 5, 0)->time, 7);
    // A section with a LoopStart but no element leaves no action behind, so a lookup gives null
    // and not an action with zero elements.
    EXPECT_EQ(set->action(6), nullptr);
    // Reading goes on after the skipped section and the repeated one.
    EXPECT_NE(set->action(7), nullptr);
}

TEST(Animations, ElementColumns)
{
    struct Case
    {
        const char* line;
        float x, y;
        int flip;
        int trans;
        float src, dst;
        float scaleX, scaleY, angle;
        // The flags say which parts of the packet were given. They are compared whole, so a flag
        // set without its column fails just as a missing one does.
        std::uint32_t flags;
    };
    // H sets bit 1 of flip and V bit 2, in either letter case, so vH gives 3. Alphas are divided
    // by 256: AS128D64 is 0.5 and 0.25. AS256 without a D part leaves the destination at 0, a bare
    // A gives 1 and 1, and A1 gives 1 and 0.5. Skipped columns keep scale 1 and angle 0 unless
    // their comma announces them.
    const Case cases[] = {
        {"1,2, 3,-4, 5", 3, -4, 0, 0, 1, 0, 1, 1, 0, MRenderPacket::Position},
        {"1,2, 0,0, 5, H", 0, 0, 1, 0, 1, 0, 1, 1, 0, MRenderPacket::Position | MRenderPacket::Flip},
        {"1,2, 0,0, 5, vH", 0, 0, 3, 0, 1, 0, 1, 1, 0, MRenderPacket::Position | MRenderPacket::Flip},
        {"1,2, 0,0, 5, , AS128D64", 0, 0, 0, 1, 0.5f, 0.25f, 1, 1, 0,
         MRenderPacket::Position | MRenderPacket::Blend},
        {"1,2, 0,0, 5, , A1", 0, 0, 0, 1, 1, 0.5f, 1, 1, 0, MRenderPacket::Position | MRenderPacket::Blend},
        {"1,2, 0,0, 5, , AS256", 0, 0, 0, 1, 1, 0, 1, 1, 0, MRenderPacket::Position | MRenderPacket::Blend},
        {"1,2, 0,0, 5, , A", 0, 0, 0, 1, 1, 1, 1, 1, 0, MRenderPacket::Position | MRenderPacket::Blend},
        {"1,2, 0,0, 5, , S", 0, 0, 0, 2, 1, 1, 1, 1, 0, MRenderPacket::Position | MRenderPacket::Blend},
        {"1,2, 0,0, 5, , , 2, 0.5, 45", 0, 0, 0, 0, 1, 0, 2, 0.5f, 45,
         MRenderPacket::Position | MRenderPacket::InnerScale | MRenderPacket::Angles},
        // An empty scale column reads as 0; a trailing comma adds no column.
        {"1,2, 0,0, 5, , , ,", 0, 0, 0, 0, 1, 0, 0, 1, 0, MRenderPacket::Position | MRenderPacket::InnerScale},
        {"1,2, 1.5,0, 5,", 1.5f, 0, 0, 0, 1, 0, 1, 1, 0, MRenderPacket::Position},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The line is the sole element of its action, so index 0 below is the line under test.
        auto set = parseAir(QByteArray("[Begin Action 0]\n") + c.line + "\n");
        ASSERT_TRUE(set) << lastError();
        const MAnimElement* e = elementOf(*set, 0, 0);
        EXPECT_EQ(e->group, 1);
        EXPECT_EQ(e->image, 2);
        EXPECT_EQ(e->time, 5);
        EXPECT_FLOAT_EQ(e->packet.posX, c.x);
        EXPECT_FLOAT_EQ(e->packet.posY, c.y);
        EXPECT_EQ(e->packet.flip, c.flip);
        EXPECT_EQ(e->packet.trans, c.trans);
        EXPECT_FLOAT_EQ(e->packet.srcAlpha, c.src);
        EXPECT_FLOAT_EQ(e->packet.dstAlpha, c.dst);
        EXPECT_FLOAT_EQ(e->packet.scaleX, c.scaleX);
        EXPECT_FLOAT_EQ(e->packet.scaleY, c.scaleY);
        EXPECT_FLOAT_EQ(e->packet.angleZ, c.angle);
        EXPECT_EQ(e->packet.flags, c.flags);
    }
}

TEST(Animations, InterpolationLinesMarkTheFollowingElement)
{
    // The two lines stand between the elements with index 1 and 2. The second has a double space
    // and a small letter, and both must still be accepted.
    auto set = parseAir("[Begin Action 0]\n0,0, 0,0, 1\n0,1, 0,0, 1\nInterpolate Offset\nInterpolate  angle\n"
                        "0,2, 0,0, 1\n0,3, 0,0, 1\n");
    ASSERT_TRUE(set);
    for (int i = 0; i < 4; ++i) {
        // The mark belongs to the element after the lines and is used up by it: index 2 has it,
        // index 3 does not.
        EXPECT_EQ(elementOf(*set, 0, i)->interpolateOffset, i == 2) << i;
        EXPECT_EQ(elementOf(*set, 0, i)->interpolateAngle, i == 2) << i;
        // Scale was not named, so naming the other two must not switch it on.
        EXPECT_EQ(elementOf(*set, 0, i)->interpolateScale, 0) << i;
    }
}

TEST(Animations, DefaultBoxesAreSharedUntilAPlainGroup)
{
    // Elements 0 and 1 fall under the default group, element 2 gets groups of its own, and element
    // 3 comes after the plain group has ended the default.
    auto set = parseAir("[Begin Action 0]\nClsn2Default: 1\n Clsn2[0] = -10,-80, 10,0\n0,0, 0,0, 1\n"
                        "0,1, 0,0, 1\nClsn2: 1\n Clsn2[0] = 0,0, 5,5\nClsn1: 1\n Clsn1[0] = 1,2,3,4\n"
                        "0,2, 0,0, 1\n0,3, 0,0, 1\n[Begin Action 1]\n0,0, 0,0, 1\n");
    ASSERT_TRUE(set) << lastError();
    const MAnimElement* e0 = elementOf(*set, 0, 0);
    ASSERT_NE(e0->clsn2, nullptr);
    // The pointers are compared, not the numbers: both elements hold the same box object. Its
    // count of 2 is one for each of them, so the reader keeps no reference of its own once parsing
    // is over.
    EXPECT_EQ(e0->clsn2, elementOf(*set, 0, 1)->clsn2);
    EXPECT_EQ(e0->clsn2->refCount, 2);
    // The flag marks the element directly after the default group was written. Element 1 uses the
    // same boxes without carrying it.
    EXPECT_EQ(e0->defaultBoxes, MAnimElement::DefaultHurtBoxes);
    EXPECT_EQ(elementOf(*set, 0, 1)->defaultBoxes, 0);
    const MAnimElement* e2 = elementOf(*set, 0, 2);
    ASSERT_NE(e2->clsn2, nullptr);
    // The plain group is a new object with a single holder; it does not change the boxes the first
    // two elements share.
    EXPECT_NE(e2->clsn2, e0->clsn2);
    EXPECT_EQ(e2->clsn2->refCount, 1);
    ASSERT_NE(e2->clsn1, nullptr);
    // Plain groups serve one element, and the default does not come back after them, so this
    // element has neither kind of box.
    EXPECT_EQ(elementOf(*set, 0, 3)->clsn1, nullptr);
    EXPECT_EQ(elementOf(*set, 0, 3)->clsn2, nullptr);
    // Defaults end with their action.
    EXPECT_EQ(elementOf(*set, 1, 0)->clsn2, nullptr);
}

TEST(Animations, BoxesAreOrderedScaledAndGetDepth)
{
    // The corners are given out of order, and the box calls itself number 3 although it is the
    // first and only one of its group.
    const QByteArray text = "[Begin Action 0]\nClsn1: 1\n Clsn1[3] = 30,-10,-20,40, 7, -3\n0,0, 0,0, 1\n";
    {
        auto set = parseAir(text);
        ASSERT_TRUE(set);
        const Engine::MCLSNs* boxes = elementOf(*set, 0, 0)->clsn1;
        // The box lands in slot 0: boxes are stored in the order of their lines and not by the
        // number in the brackets.
        ASSERT_EQ(boxes->filled, 1);
        const MCLSN& b = boxes->boxes[0];
        // x is sorted to -20 and 30, y to -10 and 40. The two depth numbers are accepted but left
        // at 0, because depth was not asked for.
        EXPECT_EQ((std::vector<int>{b.x1, b.y1, b.x2, b.y2, b.z1, b.z2}), (std::vector<int>{-20, -10, 30, 40, 0, 0}));
    }
    {
        auto set = parseAir(text, true);
        ASSERT_TRUE(set);
        const MCLSN& b = elementOf(*set, 0, 0)->clsn1->boxes[0];
        // With depth asked for, 7 and -3 are kept and sorted like the other pairs.
        EXPECT_EQ(b.z1, -3);
        EXPECT_EQ(b.z2, 7);
    }
    {
        // A box with four numbers stays valid when depth is asked for; its depth is then 0.
        auto set = parseAir("[Begin Action 0]\nClsn1: 1\n Clsn1[0] = 1,2,3,4\n0,0, 0,0, 1\n", true);
        ASSERT_TRUE(set) << lastError();
        EXPECT_EQ(elementOf(*set, 0, 0)->clsn1->boxes[0].z2, 0);
    }
    {
        // x is multiplied by 0.5, y by 2, and depth also by the y factor: -20 and 30 become -10
        // and 15, -10 and 40 become -20 and 80, -3 and 7 become -6 and 14.
        ClsnScale scale(0.5f, 2);
        auto set = parseAir(text, true);
        ASSERT_TRUE(set);
        const MCLSN& b = elementOf(*set, 0, 0)->clsn1->boxes[0];
        EXPECT_EQ((std::vector<int>{b.x1, b.y1, b.x2, b.y2, b.z1, b.z2}), (std::vector<int>{-10, -20, 15, 80, -6, 14}));
    }
}

TEST(Animations, WantedListReadsOnlyItsActionsWithoutBoxes)
{
    // The list ends with -1 and need not be in file order.
    const int wanted[] = {9000, 2, -1};
    auto set = parseAir("[Begin Action 1]\n0,0, 0,0, 1\n[Begin Action 2]\nClsn2: 1\n Clsn2[0] = 0,0,1,1\n"
                        "0,0, 0,0, 1\n[Begin Action 9000]\nClsn1: 7\n9000,0, 0,0, -1\n",
                        false, wanted);
    ASSERT_TRUE(set) << lastError();
    // Action 9000 announces seven boxes and gives none, which is an error in a full read.
    // Succeeding here shows that box groups are passed over and not parsed.
    EXPECT_EQ(set->count(), 2u);
    EXPECT_EQ(set->action(1), nullptr);
    EXPECT_EQ(elementOf(*set, 2, 0)->clsn2, nullptr);
    EXPECT_EQ(elementOf(*set, 9000, 0)->clsn1, nullptr);
}

TEST(Animations, FailuresReportTheirText)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // The numbers in brackets count the columns found; the trailing comma in "1,1," adds none.
    // "Too few arguments" and "Error reading line" count elements from one, while box errors count
    // from zero: a bad group after the first element reports elem 1. A group fails when boxes are
    // missing, when its count is absent or negative, or when a box has three numbers.
    const Case cases[] = {
        {"[Info]\nname = x\n", "Need at least one action"},
        {"[Begin Action 3]\n0,0, 0,0\n", "Too few arguments on element 1 of [Begin Action 3]:\n (4)"},
        {"[Begin Action 3]\n0,0, 0,0, 1\n1,1,\n", "Too few arguments on element 2 of [Begin Action 3]:\n (2)"},
        {"[Begin Action 3]\n0,0, 0,0, 1\nInterpolate Colour\n0,0, 0,0, 1\n",
         "Error reading line in [Begin Action 3] elem 2"},
        {"[Begin Action 3]\nClsn1: 2\n Clsn1[0] = 0,0,1,1\n0,0, 0,0, 1\n", "Error in clsn1 in [Begin Action 3] elem 0"},
        {"[Begin Action 3]\n0,0, 0,0, 1\nClsn2 2\n0,0, 0,0, 1\n", "Error in clsn2 in [Begin Action 3] elem 1"},
        {"[Begin Action 3]\nClsn2: -1\n0,0, 0,0, 1\n", "Error in clsn2 in [Begin Action 3] elem 0"},
        {"[Begin Action 3]\nClsn2Default\n0,0, 0,0, 1\n", "Error in clsn2 in [Begin Action 3] elem 0"},
        {"[Begin Action 3]\nClsn1: 1\n Clsn1[0] = 0,0,1\n0,0, 0,0, 1\n", "Error in clsn1 in [Begin Action 3] elem 0"},
        // The announced count is bounded by the lines left: no huge allocation, the same error.
        {"[Begin Action 3]\nClsn1: 2000000000\n Clsn1[0] = 0,0,1,1\n0,0, 0,0, 1\n",
         "Error in clsn1 in [Begin Action 3] elem 0"},
        {"[Begin Action 3]\nClsn1: 99999999999999999999\n0,0, 0,0, 1\n", "Error in clsn1 in [Begin Action 3] elem 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared for each text, or a message left by the one before could satisfy the comparison.
        Engine::g_lastError[0] = 0;
        EXPECT_FALSE(parseAir(c.text));
        EXPECT_EQ(lastError(), c.message);
    }
    // A list that starts with its -1 wants nothing. That ends in the same failure as a text
    // without actions, not in an empty set.
    const int none[] = {-1};
    EXPECT_FALSE(parseAir("[Begin Action 0]\n0,0, 0,0, 1\n", false, none));
    EXPECT_EQ(lastError(), "Need at least one action");
}

TEST(Animations, LongHeadersAreCutInTheMessage)
{
    // Far longer than the error buffer. The line below it has two columns, which brings out the
    // message that quotes the header.
    const QByteArray header = "[Begin Action 1 " + QByteArray(4000, 'x') + "]";
    EXPECT_FALSE(parseAir(header + "\n0,0\n"));
    // A length of exactly the buffer size less one means that the buffer was filled to the end and
    // still has its terminator.
    EXPECT_EQ(std::strlen(Engine::g_lastError), sizeof(Engine::g_lastError) - 1);
}

TEST(Animations, FileFailuresNameThePath)
{
    // The missing file never reaches the text reader, so its message comes from opening the file
    // and starts with a line break.
    Engine::g_lastError[0] = 0;
    EXPECT_FALSE(MAnimations::parse("/nonexistent/none.air", false, nullptr));
    EXPECT_EQ(lastError(), "\nTXTPARSE error opening /nonexistent/none.air");
    const QString path = KVTest::outputPath("bad.air");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Begin Action 1]\n0,0\n");
    // Closed before parsing, so that the bytes have left QFile's buffer and the engine's own open
    // finds them.
    file.close();
    EXPECT_FALSE(MAnimations::parse(path.toUtf8().constData(), false, nullptr));
    // The reader's message is kept and the path is added on a line of its own, so both the reason
    // and the file can be seen.
    EXPECT_EQ(lastError(), "Too few arguments on element 1 of [Begin Action 1]:\n (2)\nAnim error reading "
                               + path.toStdString());
}

// The parameter is the path of one AIR file, which gives each fixture its own named test.
class AirContent : public testing::TestWithParam<std::string>
{
};

TEST_P(AirContent, ParsesWithoutError)
{
    Engine::g_lastError[0] = 0;
    auto set = MAnimations::parse(GetParam().c_str(), false, nullptr);
    ASSERT_TRUE(set) << lastError();
    EXPECT_GT(set->count(), 0u);
}

// Truncated and randomly damaged copies: a set or a failure, never a crash.
TEST_P(AirContent, SurvivesDamage)
{
    const QByteArray bytes = KVTest::readFile(QString::fromStdString(GetParam()));
    // Seeded with the file's size, so a failing round comes back with the same damage on the next
    // run.
    QRandomGenerator random(uint(bytes.size()));
    for (int round = 0; round < 16; ++round) {
        // bounded excludes its limit; the + 1 lets the whole file be drawn as well as the empty
        // one.
        QByteArray damaged = bytes.left(int(random.bounded(uint(bytes.size()) + 1)));
        // Up to 64 bytes are overwritten. The check for an empty copy is needed because there is
        // then no index to draw.
        for (int i = 0; i < 64 && !damaged.isEmpty(); ++i)
            damaged[int(random.bounded(uint(damaged.size())))] = char(random.bounded(256));
        // The result is dropped on purpose, since either outcome is fine. Odd rounds read depth
        // too, so both ways of reading boxes meet damaged input.
        parseAir(damaged, round % 2 == 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, AirContent, testing::ValuesIn(EngineTest::fixtureFiles({"*.air"})),
                         EngineTest::fixtureTestName);

} // namespace
